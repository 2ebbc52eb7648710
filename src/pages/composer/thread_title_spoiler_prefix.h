#pragma once

#include <QWidget>

// The "[剧透]" chip at the leading edge of the thread title field while the spoiler flag is on:
// bold text on a rounded, outlined tile. It shows what the published title will start with and
// lets every tap through to the field.
class ThreadTitleSpoilerPrefix final : public QWidget {
    Q_OBJECT

public:
    explicit ThreadTitleSpoilerPrefix(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
};
