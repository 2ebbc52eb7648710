#pragma once

#include <QAbstractButton>

// A Material 3 filter/choice chip: outlined when off, tonal with a check mark when on.
class ChoiceChip final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ChoiceChip(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};
