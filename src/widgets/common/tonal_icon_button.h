#pragma once

#include <QAbstractButton>

// A Material 3 filled tonal icon button: a 40 pixel circle with one icon glyph.
class TonalIconButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit TonalIconButton(char16_t glyph, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    char16_t m_glyph;
    bool m_hovered = false;
};
