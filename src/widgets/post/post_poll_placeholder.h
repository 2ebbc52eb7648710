#pragma once

#include <QWidget>

// Stands where a poll of the post goes until poll views exist: a quiet card naming the poll.
class PostPollPlaceholder final : public QWidget {
    Q_OBJECT

public:
    explicit PostPollPlaceholder(qint64 voteId, QWidget* parent = nullptr);

    qint64 voteId() const { return m_voteId; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_voteId;
};
