#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class CircularSpinner;
class QLabel;
class QPushButton;

// The end of a list of sub-replies: a small spinner while the next page loads; after a failed
// page "继续加载失败" with a retry button; otherwise a small gap.
// Keys: reply-list-footer, its spinner reply-list-footer-spinner, its retry button
// reply-list-footer-retry.
class ReplyListFooter final : public QWidget {
    Q_OBJECT

public:
    explicit ReplyListFooter(QWidget* parent = nullptr);

    void setState(bool loadingMore, const std::optional<QString>& loadMoreError);

    CircularSpinner* spinner() const { return m_spinner; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    void applyStyle();

    CircularSpinner* m_spinner;
    QLabel* m_error;
    QPushButton* m_retry;
};
