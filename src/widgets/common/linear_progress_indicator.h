#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

// A Material 3 linear progress indicator, 4 high with rounded ends: a value from 0 to 1, or the
// running indeterminate form when there is none.
class LinearProgressIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit LinearProgressIndicator(QWidget* parent = nullptr);

    // Clamped to 0 to 1; none shows the indeterminate form.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    bool isIndeterminate() const { return !m_value.has_value(); }

    QSize sizeHint() const override { return {160, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateAnimation();

    std::optional<double> m_value;
    QVariantAnimation* m_animation;
    double m_phase = 0;
};
