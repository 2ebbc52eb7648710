#pragma once

#include "theme/app_icons.h"
#include "widgets/common/hover_button.h"

class QVariantAnimation;

// The buttons of the poll views: a filled or outlined pill with an icon and a label. While
// busy it shows a small spinner and its busy label in place of the icon and the label, and
// takes no clicks.
class VoteButton final : public HoverButton {
    Q_OBJECT

public:
    enum class Kind { filled, outlined };

    VoteButton(Kind kind, appIcons::Glyph glyph, const QString& label, const QString& busyLabel,
               QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The label shown now.
    QString currentLabel() const { return m_busy ? m_busyLabel : text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void updateSpinner();

    Kind m_kind;
    appIcons::Glyph m_glyph;
    QString m_busyLabel;
    bool m_busy = false;
    QVariantAnimation* m_spinner;
};
