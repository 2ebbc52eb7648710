#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class HoverButton;
class LinearProgressIndicator;
class QVariantAnimation;

// The optional parts of a floating snack bar.
struct FloatingSnackBarOptions {
    // A text button at the bar's right end; none when empty.
    QString actionLabel;
    std::function<void()> onAction;
    // A running progress line along the bar's bottom edge.
    bool showProgress = false;
};

// One floating snack bar: a short message on the inverse surface colour, wrapped onto at most
// kMaxLines lines, the last one ending with "…" when the message is longer. A message from the
// forum is made one line and cut (text::singleLine) before it gets here.
class FloatingSnackBar final : public QWidget {
    Q_OBJECT

public:
    // Room around the bar for its shadow.
    static constexpr int kShadowMargin = 4;
    static constexpr int kMaxLines = 4;

    FloatingSnackBar(const QString& message, QWidget* parent);
    FloatingSnackBar(const QString& message, const FloatingSnackBarOptions& options,
                     QWidget* parent);

    QString message() const { return m_message; }
    // The width of the bar itself, without its shadow.
    int barWidth() const { return width() - 2 * kShadowMargin; }
    // The height the bar needs at this width.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

    void fadeIn();

    HoverButton* actionButton() const { return m_action; }
    LinearProgressIndicator* progressIndicator() const { return m_progress; }

Q_SIGNALS:
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF textRect(const QRectF& bar) const;
    // The message's lines at this text width, cut to kMaxLines.
    QStringList lines(int textWidth) const;
    int actionWidth() const;

    QString m_message;
    mutable int m_linesWidth = -1;
    mutable QStringList m_lines;
    double m_opacity = 1.0;
    QVariantAnimation* m_fade = nullptr;
    HoverButton* m_action = nullptr;
    LinearProgressIndicator* m_progress = nullptr;
};
