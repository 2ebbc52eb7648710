#pragma once

#include <QWidget>

class ClampedLabel;
class QHBoxLayout;
class QVBoxLayout;
class ThreadTitleBackButton;

// The thread page's pinned title header: a back button, the title on one line and, for a thread
// of more than one page, "第N页 / 共M页" under it.
class ThreadTitleWidget final : public QWidget {
    Q_OBJECT

public:
    explicit ThreadTitleWidget(QWidget* parent = nullptr);

    void setValues(const QString& title, int currentPage, int totalPages);
    QString title() const;
    // Empty for a single page.
    QString pageLine() const;
    int totalPages() const { return m_totalPages; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    ThreadTitleBackButton* m_back;
    ClampedLabel* m_title;
    ClampedLabel* m_pageLine;
    int m_totalPages = 1;
};
