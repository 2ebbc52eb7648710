#pragma once

#include <QWidget>

class VoteButton;

// A poll that could not be loaded: what happened, what to do, and a retry button.
class VoteLoadError final : public QWidget {
    Q_OBJECT

public:
    explicit VoteLoadError(QWidget* parent = nullptr);

    VoteButton* retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    VoteButton* m_retry;
};
