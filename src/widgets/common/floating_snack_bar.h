#pragma once

#include <QString>
#include <QWidget>

class QVariantAnimation;

// One floating snack bar: a short message on the inverse surface colour.
class FloatingSnackBar final : public QWidget {
    Q_OBJECT

public:
    // Room around the bar for its shadow.
    static constexpr int kShadowMargin = 4;

    FloatingSnackBar(const QString& message, QWidget* parent);

    QString message() const { return m_message; }
    // The width of the bar itself, without its shadow.
    int barWidth() const { return width() - 2 * kShadowMargin; }
    // The height the bar needs at this width.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

    void fadeIn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect(const QRectF& bar) const;

    QString m_message;
    double m_opacity = 1.0;
    QVariantAnimation* m_fade = nullptr;
};
