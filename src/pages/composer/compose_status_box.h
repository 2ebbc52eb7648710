#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class ClampedLabel;

// The composer's status line: wrapped text in a rounded, tinted box. What it shows may come
// from the forum, so it is made one line and cut (text::singleLine) before any layout, and
// shown on at most kMaxLines lines, the last one ending with "…".
class ComposeStatusBox final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxLines = 4;

    explicit ComposeStatusBox(QWidget* parent = nullptr);

    // The status as shown (made one line and cut).
    const QString& message() const { return m_message; }
    void setMessage(const QString& message);
    // Shows the status, or hides the box when there is none.
    void showStatus(const std::optional<QString>& status);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClampedLabel* m_label;
    QString m_message;
};
