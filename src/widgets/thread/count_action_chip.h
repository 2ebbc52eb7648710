#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

#include <QString>

class CircularSpinner;

// A stadium chip with a 16-size icon and a short count. Selected: the tertiary container
// colours. Busy: a small spinner in place of the icon; it still passes clicks on (an owner that
// wants none gives no callback).
class CountActionChip final : public HoverButton {
    Q_OBJECT

public:
    CountActionChip(appIcons::Glyph glyph, QWidget* parent = nullptr);

    void setGlyph(appIcons::Glyph glyph);
    appIcons::Glyph glyph() const { return m_glyph; }
    void setCountText(const QString& text);
    const QString& countText() const { return m_countText; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateSpinner();

    appIcons::Glyph m_glyph;
    QString m_countText;
    bool m_selected = false;
    bool m_busy = false;
    CircularSpinner* m_spinner;
};
