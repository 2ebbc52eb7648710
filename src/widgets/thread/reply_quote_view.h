#pragma once

#include "models/author_identity.h"
#include "models/thread/reply_quote.h"

#include <QStringList>
#include <QVariantList>
#include <QWidget>

class AppContext;
class QVariantAnimation;

// The quote block of a reply card: the quoted reply's author header, its banner when others
// cannot see it and its HTML when they can, in a tinted box with a bar at the left.
//
// A quote body taller than 180 starts collapsed: cut at 180, covered at the bottom by a strip
// that fades into the box colour with an expand arrow, its links and images asleep; a tap on
// the quote expands it, and the expanded quote ends in a strip with an arrow that collapses it.
// The height is measured again whenever the body's layout changes; every change of size
// animates over 300 ms from the top (tests switch animations off).
// Keys: reply-quote-<pid>, its body reply-quote-body, reply-quote-fade, reply-quote-collapse.
class ReplyQuoteView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCollapsedHeight = 180;
    static constexpr int kAnimationMs = 300;

    ReplyQuoteView(AppContext& context, const ReplyQuote& quote, const QString& heroTagNamespace,
                   QWidget* parent = nullptr);
    ~ReplyQuoteView() override;

    const QString& pid() const { return m_pid; }
    bool isExpanded() const { return m_expanded; }
    bool isOverflowing() const { return m_overflowing; }
    // The height the body takes when shown whole, at the current width.
    int bodyHeight() const { return m_bodyHeight; }
    // The body's visible height (the clip), including an animation under way.
    int shownHeight() const;
    QWidget* body() const { return m_body; }

    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void linkTapped(const QString& href);
    void openPhotoGalleryRequested(const QStringList& imageUrls, int index,
                                   const QStringList& saveImageUrls, const QVariantList& heroTags);
    void userHomeRequested(const AuthorIdentity& identity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Viewport;
    class FadeStrip;

    int innerWidth(int width) const;
    int measureBody(int innerWidth) const;
    // The body's visible height for a body of this height in the current state.
    int targetShownHeight(int bodyHeight) const;
    bool isCollapsible() const { return m_overflowing && !m_expanded; }
    void setExpanded(bool expanded);
    // Measures the body again and moves towards the height that follows.
    void relayout();
    void placeChildren();

    QString m_pid;
    Viewport* m_viewport;
    QWidget* m_body;
    FadeStrip* m_fade;
    QWidget* m_collapse;
    QVariantAnimation* m_animation;
    bool m_expanded = false;
    bool m_overflowing = true;
    int m_bodyHeight = 0;
    double m_shown = -1;
};
