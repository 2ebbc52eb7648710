#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

#include <QString>

// A full-width tile of a bottom sheet: an icon, a bold title on one line and an optional
// subtitle of at most two lines. A destructive tile is drawn in the error colours; a selected
// one has its icon in the primary colour and a check mark at the end; a disabled one is greyed
// and takes no taps. Enter, Return and Space click it; the arrow keys move between tiles.
class SheetListTile final : public HoverButton {
    Q_OBJECT

public:
    SheetListTile(appIcons::Glyph icon, const QString& title, QWidget* parent = nullptr);

    appIcons::Glyph icon() const { return m_icon; }
    void setSubtitle(const QString& subtitle);
    QString subtitle() const { return m_subtitle; }
    void setDestructive(bool destructive);
    bool isDestructive() const { return m_destructive; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // Whether a click closes the sheet with the tile's value (the default) or is left to the
    // owner, who listens to clicked().
    void setClosesSheet(bool closes) { m_closesSheet = closes; }
    bool closesSheet() const { return m_closesSheet; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The width left for the texts in a tile of this width.
    int textWidth(int width) const;
    int subtitleHeight(int textWidth) const;

    appIcons::Glyph m_icon;
    QString m_subtitle;
    bool m_destructive = false;
    bool m_selected = false;
    bool m_closesSheet = true;
};
