#pragma once

#include "widgets/common/tappable_card.h"

#include <QWidget>

class ClampedLabel;
class QVBoxLayout;

// The small parts the mention cards share (and other cards may use).

// A flat card, corners clipped, whose whole area is one tap target; the content goes into
// column().
class MentionCardShell : public TappableCard {
    Q_OBJECT

public:
    explicit MentionCardShell(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

// A full-width strip with a forum icon and the thread's title on one line.
class MentionThreadSource final : public QWidget {
    Q_OBJECT

public:
    explicit MentionThreadSource(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClampedLabel* m_title;
};

// A full-width box in the error container colours: a hidden-eye icon and why a reply cannot
// be seen.
class MentionUnavailableBanner final : public QWidget {
    Q_OBJECT

public:
    explicit MentionUnavailableBanner(const QString& message, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A box tinted with the tertiary container colour with a thick left border in the tertiary
// colour, around a quote.
class MentionQuoteBlock final : public QWidget {
    Q_OBJECT

public:
    explicit MentionQuoteBlock(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

// The small bold pill beside a replier's name.
QWidget* makeMentionThreaderBadge(const QString& label, QWidget* parent);
