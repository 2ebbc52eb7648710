#pragma once

#include <QColor>
#include <QWidget>

class ClampedLabel;
class QHBoxLayout;
class QVariantAnimation;
class ThreadTitleBackButton;

// The thread page's pinned title header: a back button, the title on one line and, for a thread
// of more than one page, "第N页 / 共M页" under it. When the theme changes while it is shown, its
// background and border pass to the new colours over kColorAnimationMs.
class ThreadTitleWidget final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColorAnimationMs = 200;

    explicit ThreadTitleWidget(QWidget* parent = nullptr);

    void setValues(const QString& title, int currentPage, int totalPages);
    QString title() const;
    // Empty for a single page.
    QString pageLine() const;
    int totalPages() const { return m_totalPages; }
    // The background and the border as painted now.
    QColor backgroundColor() const;
    QColor borderColor() const;
    bool isAnimatingColors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void backRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Colors {
        QColor background;
        QColor outline;
    };

    Colors themeColors() const;
    Colors shownColors() const;
    void followThemeColors();

    QHBoxLayout* m_row;
    ThreadTitleBackButton* m_back;
    ClampedLabel* m_title;
    ClampedLabel* m_pageLine;
    int m_totalPages = 1;
    // The colours the animation leaves and reaches; progress 1 shows `m_to`.
    Colors m_from;
    Colors m_to;
    double m_progress = 1.0;
    QVariantAnimation* m_colorAnimation;
};
