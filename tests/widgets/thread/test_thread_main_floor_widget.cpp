/*
 * Builds the card of a thread's main post from a ThreadMain value and checks the widgets inside
 * it: pills, author line, post body and video player. Each test starts from the thread of
 * threadOf(), changes a few fields, builds the card and finds its children by type and object
 * name. Sizes are set by hand from heightForWidth(), as no outer layout does it here. The later
 * tests change a living card and check which widgets survive and which signals pass through it.
 */
#include "utils/app_context.h"
#include "widgets/common/pill_badge.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/thread/author_info_widget.h"
#include "widgets/thread/thread_inline_video_widget.h"
#include "widgets/thread/thread_main_floor_widget.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Leaves the vote, the video and the location at their defaults, so a test that sets one of them
// differs from this thread in that field alone. The three counts reappear as numbers in the pill
// texts.
ThreadMain threadOf()
{
    ThreadMain thread;
    thread.tid = u"4201"_s;
    thread.title = u"今晚的演出"_s;
    thread.recommend = 12;
    thread.replies = 3400;
    thread.read = 56789;
    thread.content = u"<p>正文</p>"_s;
    thread.meta.author.puname = u"楼主甲"_s;
    thread.meta.author.puid = u"12345678"_s;
    thread.meta.client = PostClient::pc;
    return thread;
}

// The pills in reading order (top to bottom, then left to right).
QStringList pillTexts(const QWidget& card)
{
    // The expression is anchored at the start, so it takes all pills whatever their suffix. The
    // result follows the tree of children, not the places on screen, hence the sort.
    QList<PillBadge*> pills =
        card.findChildren<PillBadge*>(QRegularExpression(u"^thread-main-pill-"_s));
    // The row decides first and the column within it: (y 0, x 80) comes before (y 30, x 0).
    // Positions are relative to the parent, so the order has a meaning only among pills with the
    // same parent, after the layout has placed them.
    std::sort(pills.begin(), pills.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    QStringList texts;
    for (const PillBadge* pill : pills) {
        texts.append(pill->text());
    }
    return texts;
}

} // namespace

class TestThreadMainFloorWidget final : public QObject {
    Q_OBJECT

private:
    // Handed to the cards, which are locals of the tests, so it outlives them.
    AppContext m_context;

private Q_SLOTS:
    void pills_data()
    {
        QTest::addColumn<bool>("vote");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QStringList>("texts");
        const QStringList counts{u"12推荐"_s, u"3400回复"_s, u"56789浏览"_s};
        // A null video string stands for "do not set the video"; the test then leaves the field as
        // threadOf() made it.
        QTest::newRow("plain") << false << QString() << counts;
        QTest::newRow("poll and video") << true << u"http://video.vizu.test/a.mp4"_s
                                        << counts + QStringList{u"投票贴"_s, u"视频贴"_s};
    }
    void pills()
    {
        QFETCH(bool, vote);
        QFETCH(QString, video);
        QFETCH(QStringList, texts);
        ThreadMain thread = threadOf();
        thread.hasVote = vote;
        if (!video.isNull()) {
            thread.video = video;
        }
        ThreadMainFloorWidget card(m_context, thread);
        // The size comes before show() so that the pills are laid out at a width of 900 when
        // pillTexts() sorts them by position.
        card.resize(900, card.heightForWidth(900));
        card.show();
        QCOMPARE(pillTexts(card), texts);
    }

    void video_data()
    {
        QTest::addColumn<bool>("hasVideo");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("player");
        // The flag alone, with an address of two blanks, is enough for the pill but gives the
        // player nothing to show.
        QTest::newRow("flag without addresses: pill, no player")
            << true << u"  "_s << QString() << false;
        // Here the flag is false: a cover or a video address by itself brings both the pill and
        // the player.
        QTest::newRow("cover only")
            << false << QString() << u"http://pic.vizu.test/c.jpg"_s << true;
        QTest::newRow("video only")
            << false << u" http://video.vizu.test/a.mp4 "_s << QString() << true;
    }
    void video()
    {
        QFETCH(bool, hasVideo);
        QFETCH(QString, video);
        QFETCH(QString, cover);
        QFETCH(bool, player);
        ThreadMain thread = threadOf();
        thread.hasVideo = hasVideo;
        // Asks for null, not empty: the row with two blanks has to reach the thread.
        if (!video.isNull()) {
            thread.video = video;
        }
        if (!cover.isNull()) {
            thread.videoCover = cover;
        }
        ThreadMainFloorWidget card(m_context, thread);
        // Expected in all three rows, with or without a player.
        QVERIFY(card.findChild<PillBadge*>(u"thread-main-pill-video"_s));
        auto* section = card.findChild<ThreadInlineVideoWidget*>(u"thread-main-video-section"_s);
        QCOMPARE(section != nullptr, player);
        if (player) {
            // Compared with what the thread itself resolves, not with the row, whose video address
            // has blanks around it.
            QCOMPARE(section->videoUrl(), thread.resolvedVideoUrl());
            QCOMPARE(section->coverUrl(), thread.resolvedVideoCover());
        }
    }

    void keysNamespaceAndHeader()
    {
        ThreadMainFloorWidget card(m_context, threadOf(), 600);
        QCOMPARE(card.objectName(), u"thread-main-floor-card"_s);
        QVERIFY(card.findChild<QWidget*>(u"thread-main-content-column"_s));
        auto* body = card.findChild<PelorandHtmlWidget*>(u"thread-main-content"_s);
        QVERIFY(body);
        // The namespace carries the tid, 4201 in threadOf().
        QCOMPARE(body->heroTagNamespace(), u"thread-main:4201"_s);
        auto* author = card.findChild<AuthorInfoWidget*>();
        QVERIFY(author);
        QVERIFY(!author->findChild<QWidget*>(u"author-starter-badge"_s));
        QVERIFY(author->findChild<QWidget*>(u"author-client-icon"_s));

        // The card is twice as wide as the limit of 600 given to it, so the body width shows
        // whether the limit holds.
        card.resize(1200, card.heightForWidth(1200));
        card.show();
        QCOMPARE(body->width(), 600);
    }

    // A reloaded thread with the same post keeps the post body and changes only the counters;
    // a changed post is built anew.
    void setThreadKeepsAnUnchangedPost_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("counts only") << u"counts"_s << true;
        QTest::newRow("content") << u"content"_s << false;
        QTest::newRow("author line") << u"location"_s << false;
        QTest::newRow("video") << u"video"_s << false;
    }
    void setThreadKeepsAnUnchangedPost()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        ThreadMainFloorWidget card(m_context, threadOf());
        // Turns null when the body is destroyed, which is how the test tells a kept body from a
        // rebuilt one without touching freed memory.
        const QPointer<PelorandHtmlWidget> body = card.postBody();
        ThreadMain next = threadOf();
        // The counters move by one in all rows, so even "counts only" hands over a thread that
        // differs.
        next.recommend = 13;
        next.replies = 3401;
        next.read = 56790;
        if (change == u"content"_s) {
            next.content = u"<p>改过的正文</p>"_s;
        } else if (change == u"location"_s) {
            next.meta.location = u"上海"_s;
        } else if (change == u"video"_s) {
            next.video = u"http://video.vizu.test/b.mp4"_s;
        }
        card.setThread(next);
        // A widget given to deleteLater() lives until this event is delivered. Without the line an
        // old body could still be there and pass for a kept one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(!body.isNull(), kept);
        // One body in either case: a rebuilt one replaces the old and does not stand beside it.
        QCOMPARE(card.findChildren<PelorandHtmlWidget*>().size(), 1);
        card.resize(900, card.heightForWidth(900));
        card.show();
        const QStringList counts{u"13推荐"_s, u"3401回复"_s, u"56790浏览"_s};
        // The new counts show whether the body was kept or not; the video row also gains its pill.
        QCOMPARE(pillTexts(card),
                 change == u"video"_s ? counts + QStringList{u"视频贴"_s} : counts);
    }

    void maxContentWidthChangesInPlace()
    {
        ThreadMainFloorWidget card(m_context, threadOf(), 600);
        PelorandHtmlWidget* body = card.postBody();
        card.resize(1200, card.heightForWidth(1200));
        card.show();
        QCOMPARE(body->width(), 600);
        card.setMaxContentWidth(900);
        QCOMPARE(card.maxContentWidth(), 900.0);
        // Waits, as the new limit may reach the geometry only with a later layout pass.
        QTRY_COMPARE(body->width(), 900);
        // Infinity lifts the limit: the body then takes the card's width less 24, so 1176 of 1200.
        card.setMaxContentWidth(std::numeric_limits<double>::infinity());
        QTRY_COMPARE(body->width(), 1200 - 24);
        QCOMPARE(card.postBody(), body);
    }

    void signalsLeaveThroughTheCard()
    {
        ThreadMainFloorWidget card(m_context, threadOf());
        QSignalSpy links(&card, &ThreadMainFloorWidget::linkTapped);
        QSignalSpy gallery(&card, &ThreadMainFloorWidget::openPhotoGalleryRequested);
        QStringList homes;
        connect(&card, &ThreadMainFloorWidget::userHomeRequested, this,
                [&homes](const AuthorIdentity& identity) { homes.append(identity.toString()); });
        // Qt signals are public, so the test emits them from the children directly and needs no
        // real link, picture or click.
        Q_EMIT card.postBody()->linkTapped(u"http://vizu.test/a"_s);
        Q_EMIT card.postBody()->openPhotoGalleryRequested({u"http://pic.vizu.test/1.png"_s}, 0, {},
                                                          {});
        Q_EMIT card.findChild<AuthorInfoWidget*>()->userHomeRequested(
            AuthorIdentity::puid(u"12345678"_s));
        QCOMPARE(links.count(), 1);
        QCOMPARE(gallery.count(), 1);
        QCOMPARE(homes, QStringList{u"puid:12345678"_s});
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in a source file, not in a header.
QTEST_MAIN(TestThreadMainFloorWidget)
#include "test_thread_main_floor_widget.moc"
