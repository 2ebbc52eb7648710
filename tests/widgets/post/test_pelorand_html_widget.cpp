#include "network/api_config.h"
#include "services/media/image_loader.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_image_routes.h"
#include "support/hostile_picture_post.h"
#include "support/hostile_post_html.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"
#include "support/thread_cpu_time.h"
#include "support/ui/event_loop_stall_probe.h"
#include "support/ui/shown_test_window.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/reply_page_locator_cache_store.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/network_image_view.h"
#include "widgets/post/dice_widget.h"
#include "widgets/post/html_card_link_widget.h"
#include "widgets/post/pelorand_details_widget.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/post/pelorand_html_widget_factory.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_picture.h"
#include "widgets/post/post_poll_placeholder.h"
#include "widgets/post/rich_text_block.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The views of a post's column, as "kind:text" joined by " / ".
QString describe(const PelorandHtmlWidget& view)
{
    QStringList parts;
    const PostBlockColumn* column = view.column();
    for (int i = 0; i < column->count(); ++i) {
        QWidget* block = column->viewAt(i);
        if (const auto* text = qobject_cast<RichTextBlock*>(block)) {
            parts.append(u"text:"_s + text->document()->toPlainText());
        } else if (const auto* card = qobject_cast<HtmlCardLinkWidget*>(block)) {
            parts.append(u"card:"_s + card->titleText());
        } else if (const auto* dice = qobject_cast<DiceWidget*>(block)) {
            parts.append(u"dice:"_s + dice->data().notation());
        } else if (const auto* poll = qobject_cast<PostPollPlaceholder*>(block)) {
            parts.append(u"poll:"_s + QString::number(poll->voteId()));
        } else if (qobject_cast<PelorandDetailsWidget*>(block)) {
            parts.append(u"details"_s);
        } else {
            parts.append(u"image"_s);
        }
    }
    return parts.join(u" / "_s);
}

const QString ns = u"thread-reply:9"_s;

QString tag(int index)
{
    return ns + u":image:"_s + QString::number(index);
}

// A scroll area that sizes its widget to its width, over the whole window.
QScrollArea* scrollAreaFilling(QWidget* window)
{
    auto* area = new QScrollArea(window);
    area->setWidgetResizable(true);
    area->setGeometry(window->rect());
    return area;
}

} // namespace

class TestPelorandHtmlWidget final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prepares_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("blocks");
        QTest::addColumn<QStringList>("imageUrls");
        QTest::addColumn<QStringList>("saveImageUrls");
        QTest::addColumn<QStringList>("heroTags");
        const QString escapedDice =
            u"&lt;dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" sum=\"7\"&gt;"
            u"&lt;/dice&gt;"_s;
        QTest::newRow("no usable image") << u"<p>文字</p><img src=\"  \">"_s << u"text:文字"_s
                                         << QStringList() << QStringList() << QStringList();
        QTest::newRow("second of three has no source")
            << u"<img src=\"http://i.example/a.png\"><img src=\"\"><img src=\"//i.example/c.png\">"_s
            << u"image / image"_s
            << QStringList{u"http://i.example/a.png"_s, u"https://i.example/c.png"_s}
            << QStringList{u"http://i.example/a.png"_s, u"https://i.example/c.png"_s}
            << QStringList{tag(0), tag(1)};
        QTest::newRow("original address wins over the processed one")
            << u"<img src=\"https://i.example/a.jpg?x-oss-process=image/resize\" "
               u"data-original=\"https://i.example/a-full.jpg\">"_s
            << u"image"_s << QStringList{u"https://i.example/a.jpg?x-oss-process=image/resize"_s}
            << QStringList{u"https://i.example/a-full.jpg"_s} << QStringList{tag(0)};
        QTest::newRow("processing parameter dropped from the save address")
            << u"<img src=\"https://i.example/a.jpg?x-oss-process=s&v=2\">"
               u"<img src=\"https://i.example/b.jpg?x-oss-process=s\">"_s
            << u"image / image"_s
            << QStringList{u"https://i.example/a.jpg?x-oss-process=s&v=2"_s,
                           u"https://i.example/b.jpg?x-oss-process=s"_s}
            << QStringList{u"https://i.example/a.jpg?v=2"_s, u"https://i.example/b.jpg"_s}
            << QStringList{tag(0), tag(1)};
        QTest::newRow("forged gallery attributes are dropped")
            << u"<img src=\"http://i.example/a.png\" data-pelorand-gallery-index=\"5\" "
               u"data-pelorand-hero-tag=\"evil\">"_s
            << u"image"_s << QStringList{u"http://i.example/a.png"_s}
            << QStringList{u"http://i.example/a.png"_s} << QStringList{tag(0)};
        QTest::newRow("escaped dice in a paragraph")
            << (u"<p>掷："_s + escapedDice + u"</p>"_s) << u"text:掷： / dice:2d6"_s
            << QStringList() << QStringList() << QStringList();
        QTest::newRow("escaped dice at the top level stays text")
            << escapedDice
            << u"text:<dice version=\"1\" count=\"2\" faces=\"6\" "
               u"results=\"3,4\" sum=\"7\"></dice>"_s
            << QStringList() << QStringList() << QStringList();
        QTest::newRow("dice that does not add up shows its markup")
            << u"<p><dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" sum=\"9\">"
               u"</dice></p>"_s
            << u"text:<dice version=\"1\" count=\"2\" faces=\"6\" results=\"3,4\" "
               u"sum=\"9\"></dice>"_s
            << QStringList() << QStringList() << QStringList();
        QTest::newRow("poll span, and one spelled Vote")
            << u"<p><span data-type=\"vote\" data-vote-id=\"12\"></span>"
               u"<span data-type=\"Vote\" data-vote-id=\"13\">x</span></p>"_s
            << u"poll:12 / text:x"_s << QStringList() << QStringList() << QStringList();
        QTest::newRow("card links")
            << u"<a data-vizu-node=\"cardLink\" href=\" \">空链接</a>"
               u"<a data-type=\" Card-Link \" href=\"https://x.example/t\"> 卡片文字 </a>"_s
            << u"text:空链接 / card:卡片文字"_s << QStringList() << QStringList() << QStringList();
    }

    void prepares()
    {
        QFETCH(QString, html);
        QFETCH(QString, blocks);
        QFETCH(QStringList, imageUrls);
        QFETCH(QStringList, saveImageUrls);
        QFETCH(QStringList, heroTags);
        PelorandHtmlWidget view(html, TextStyle(), ns);
        QCOMPARE(describe(view), blocks);
        QCOMPARE(view.gallery().imageUrls, imageUrls);
        QCOMPARE(view.gallery().saveImageUrls, saveImageUrls);
        QCOMPARE(view.gallery().heroTags, heroTags);
        const QList<PostPicture*> pictures = view.pictures();
        QCOMPARE(pictures.size(), imageUrls.size());
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            QCOMPARE(pictures[i]->heroTag(), heroTags.value(i));
        }
    }

    void imageTapsOpenTheGalleryAfterExpanding()
    {
        PelorandHtmlWidget view(u"<img src=\"http://i.example/a.png\" width=\"300\" height=\"100\">"
                                u"<img src=\"http://i.example/tall.png\" width=\"300\" "
                                u"height=\"1600\" title=\"长图\">"_s,
                                TextStyle(), ns);
        view.resize(600, view.heightForWidth(600));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy gallery(&view, &PelorandHtmlWidget::openPhotoGalleryRequested);
        const QList<PostPicture*> images = view.pictures();
        QCOMPARE(images.size(), 2);
        const QPoint inFirst = images[0]->rect().topLeft() + QPoint(10, 10);
        const QPoint inSecond = images[1]->rect().topLeft() + QPoint(12, 12);
        QCOMPARE(images[1]->toolTipAt(inSecond), u"长图"_s);
        QCOMPARE(images[0]->toolTipAt(inFirst), QString());
        QTest::mouseMove(&view, inFirst);
        QTRY_COMPARE(view.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&view, Qt::LeftButton, {}, inFirst);
        QCOMPARE(gallery.size(), 1);
        QCOMPARE(gallery.at(0).at(1).toInt(), 0);
        // The tall one is shrunk: the first tap expands it, the next opens the gallery.
        QVERIFY(images[1]->isShrunk());
        const QPoint inStrip(images[1]->tapRect().left() + 4, images[1]->tapRect().bottom() - 4);
        QCOMPARE(images[1]->toolTipAt(inStrip), u"图片已缩小，点击展开"_s);
        QTest::mouseClick(&view, Qt::LeftButton, {}, inSecond);
        QVERIFY(images[1]->isExpanded());
        QCOMPARE(gallery.size(), 1);
        QTRY_COMPARE(images[1]->rect().height(), 1600);
        QTest::mouseClick(&view, Qt::LeftButton, {}, inSecond);
        QCOMPARE(gallery.size(), 2);
        QCOMPARE(gallery.at(1).at(1).toInt(), 1);
        QCOMPARE(gallery.at(1).at(0).toStringList().size(), 2);
        QCOMPARE(gallery.at(1).at(3).toList().value(1).toString(), tag(1));
    }

    void shrinkFactorsFollowTheSettingsWithoutRebuilding()
    {
        InMemoryPreferencesStore preferences;
        ManualClock clock;
        ReplyPageLocatorCacheService cache(
            std::make_unique<ReplyPageLocatorCacheStore>(preferences), clock,
            ReplyPageLocatorCacheService::defaultSaveDelay);
        ApiConfig apiConfig(ForumEndpoints::production());
        AppSettingsViewModel settings(cache, apiConfig, preferences);
        PelorandHtmlWidget::Options options;
        options.settings = &settings;
        // 300 x 1200 at 600 wide is shrunk to a longer side of target x 600.
        PelorandHtmlWidget view(u"<img src=\"http://i.example/t.png\" width=\"300\" "
                                u"height=\"1200\">"_s,
                                TextStyle(), ns, options);
        view.resize(600, view.heightForWidth(600));
        view.show();
        PostPicture* image = view.pictures().value(0);
        QVERIFY(image && image->isShrunk());
        QCOMPARE(image->imageRect().height(), 300); // 0.5 x 600
        runTask(settings.updateImageShrinkTargetWidthFactor(0.7));
        QCOMPARE(view.pictures().value(0), image);
        QTRY_COMPARE(image->imageRect().height(), 420); // 0.7 x 600
    }

    void picturesArriveThroughTheLoader()
    {
        FakeForumFixture forum;
        QVERIFY(forum.start());
        const FakeImageRoutes images = registerFakeImageRoutes(forum.server(), u"vizu.test"_s);
        ImageLoader loader(forum.endpoints());
        PelorandHtmlWidget::Options options;
        options.imageLoader = &loader;
        // The tall picture's size is read from its address, so it is shrunk at once; the SVG's
        // is learned when it is decoded; the emotion in the text gets its picture; the missing
        // one turns broken and shows its alternative text.
        const QString tall = images.generatedUrl(QSize(300, 1200)).toString();
        const QString vector = images.url(u"/vector.svg"_s).toString();
        const QString smile = images.generatedUrl(QSize(24, 24)).toString();
        const QString missing = images.url(u"/missing.png"_s).toString();
        PelorandHtmlWidget view(u"<p>笑<img class=\"emotion\" src=\""_s + smile +
                                    u"\"></p><img src=\""_s + tall + u"\"><img src=\""_s + vector +
                                    u"\"><img src=\""_s + missing + u"\" alt=\" 失效的图片 \">"_s,
                                TextStyle(), ns, options);
        // Results come through the event loop, never during the build.
        const int heightBefore = view.heightForWidth(600);
        view.resize(600, heightBefore);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QList<PostPicture*> shrinkable = view.pictures();
        QCOMPARE(shrinkable.size(), 3);
        QCOMPARE(shrinkable[0]->knownSize(), std::optional<QSizeF>(QSizeF(300, 1200)));
        QVERIFY(shrinkable[0]->isShrunk());
        // The view of a shrunk picture says what a tap on its frame does.
        QVERIFY(shrinkable[0]->view());
        QCOMPARE(shrinkable[0]->view()->accessibleName(), u"图片已缩小，点击展开"_s);
        QTRY_COMPARE(shrinkable[1]->knownSize(), std::optional<QSizeF>(QSizeF(240, 120)));
        QCOMPARE(shrinkable[1]->view()->accessibleName(), QString());
        auto* broken = shrinkable[2]->view();
        QVERIFY(broken);
        QTRY_VERIFY(broken->isBroken());
        const auto* alt = broken->findChild<QLabel*>(u"image-alt-text"_s);
        QVERIFY(alt && alt->isVisible());
        QCOMPARE(alt->text(), u"失效的图片"_s);
        QVERIFY(alt->x() >= NetworkImageView::brokenPlaceholderSize);
        auto* text = view.findChild<RichTextBlock*>();
        QTRY_VERIFY(text->hasInlineImage(smile));
        QTRY_COMPARE(loader.pendingLoadCount(), 0);
        // The column laid out again for the two that took new space, and told its parent.
        QTRY_COMPARE(shrinkable[1]->rect().height(), 120);
        QCOMPARE(view.heightForWidth(600),
                 heightBefore + 120 + NetworkImageView::brokenPlaceholderSize);
    }

    // In a scroll area, a post of many pictures makes the views that show them only for those
    // the reader comes near; the others stay painted by the column at their reserved size.
    void picturesGetViewsOnlyNearWhatTheReaderSees()
    {
        FakeForumFixture forum;
        QVERIFY(forum.start());
        const FakeImageRoutes images = registerFakeImageRoutes(forum.server(), u"vizu.test"_s);
        ImageLoader loader(forum.endpoints());
        const auto window = showTestWindow(600, 400);
        QVERIFY(window);
        QScrollArea* area = scrollAreaFilling(window.get());
        QString html;
        for (int i = 0; i < 40; ++i) {
            html +=
                u"<img src=\""_s + images.generatedUrl(QSize(300, 200 + i)).toString() + u"\">"_s;
        }
        PelorandHtmlWidget::Options options;
        options.imageLoader = &loader;
        auto* view = new PelorandHtmlWidget(html, TextStyle(), ns, options);
        area->setWidget(view);
        area->show();
        const QList<PostPicture*> pictures = view->pictures();
        QCOMPARE(pictures.size(), 40);
        const auto withViews = [&pictures] {
            return std::count_if(pictures.begin(), pictures.end(),
                                 [](const PostPicture* picture) { return picture->view(); });
        };
        QTRY_VERIFY(pictures.first()->view() && pictures.first()->view()->holdsImage());
        QCOMPARE(pictures.first()->view()->geometry(), pictures.first()->imageRect());
        // A screenful of 400 px and one below it: a handful of 200 px pictures.
        QVERIFY2(withViews() < 10, qPrintable(QString::number(withViews())));
        QVERIFY(!pictures.last()->view());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTRY_VERIFY(pictures.last()->view() && pictures.last()->view()->holdsImage());
        QCOMPARE(pictures.last()->view()->geometry(), pictures.last()->imageRect());
        QTRY_COMPARE(loader.pendingLoadCount(), 0);
    }

    // A long post lays its text out a part at a time: the first pass stops once its share of
    // the turn is spent, later turns lay out the rest, top to bottom, and the column's height
    // comes to that of the laid-out text.
    void longPostsLayOutAcrossTurns()
    {
        const auto window = showTestWindow(600, 400);
        QVERIFY(window);
        const QString html =
            hostilePostHtml::longArticle(1'500'000) + hostilePostHtml::unbrokenWord(100'000);
        EventLoopStallProbe probe;
        ThreadCpuTimer clock;
        clock.start();
        auto* view = new PelorandHtmlWidget(html, TextStyle(), ns, window.get());
        const auto textsOf = [view] {
            QList<RichTextBlock*> texts;
            for (int i = 0; i < view->count(); ++i) {
                if (auto* text = qobject_cast<RichTextBlock*>(view->viewAt(i))) {
                    texts.append(text);
                }
            }
            return texts;
        };
        const auto laidOut = [](const QList<RichTextBlock*>& texts) {
            return std::count_if(texts.begin(), texts.end(), [](const RichTextBlock* text) {
                return text->knowsHeightFor(600);
            });
        };
        // How many texts each turn of the event loop laid out. When the layout catches up with
        // the build depends on the machine's speed; how much of it one turn does does not: the
        // texts in the first screenful and a half, then one per layout pass.
        qsizetype laidOutBefore = 0;
        qsizetype mostInOneTurn = 0;
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, view, [&] {
            const qsizetype now = laidOut(textsOf());
            mostInOneTurn = std::max(mostInOneTurn, now - laidOutBefore);
            laidOutBefore = now;
        });
        turns.start();
        view->resize(600, view->heightForWidth(600));
        view->show();
        probe.noteStretch(clock.elapsed());
        QTRY_VERIFY_WITH_TIMEOUT(view->isBuilt(), 60'000);
        QVERIFY(view->isTruncated());
        const QList<RichTextBlock*> texts = textsOf();
        QVERIFY(texts.size() > 10);
        QTRY_VERIFY_WITH_TIMEOUT(laidOut(texts) == texts.size(), 60'000);
        QTRY_VERIFY(laidOutBefore == texts.size());
        turns.stop();
        QVERIFY2(mostInOneTurn <= texts.size() / 10,
                 qPrintable(u"%1 of %2 texts in one turn"_s.arg(mostInOneTurn).arg(texts.size())));
        int expected = 0;
        for (int i = 0; i < view->count(); ++i) {
            expected += view->viewAt(i)->heightForWidth(600);
        }
        QTRY_VERIFY(view->heightForWidth(600) >= expected);
        // The guessed heights are gone: every text stands at its laid-out height.
        QTRY_VERIFY(std::all_of(texts.begin(), texts.end(), [](const RichTextBlock* text) {
            return text->height() == text->heightForWidth(text->width());
        }));
        const qint64 longest = probe.longestMs();
        // Generous for a sanitizer build; the whole text at once took many times as long.
        QVERIFY2(longest < 3'000, qPrintable(QString::number(longest) + u" ms"_s));
    }

    // In a scroll area, a long text lays out only what the reader can soon see: the documents
    // within a screenful and a half of the top, then those that come near the part painted as
    // the reader scrolls, and after a pause all the others, until every one stands at its
    // laid-out height.
    void longTextsLayOutWhatComesIntoSight()
    {
        const auto window = showTestWindow(600, 400);
        QVERIFY(window);
        QScrollArea* area = scrollAreaFilling(window.get());
        const QString html = hostilePostHtml::longArticle(60'000);
        QVERIFY(html.size() <= PelorandHtmlWidget::kInlineBuildCharacters);
        QElapsedTimer sinceBuilt;
        sinceBuilt.start();
        auto* view = new PelorandHtmlWidget(html, TextStyle(), ns);
        area->setWidget(view);
        area->show();
        QCoreApplication::processEvents();
        QList<RichTextBlock*> texts;
        for (int i = 0; i < view->count(); ++i) {
            if (auto* text = qobject_cast<RichTextBlock*>(view->viewAt(i))) {
                texts.append(text);
            }
        }
        QVERIFY(texts.size() >= 6);
        const int width = view->width();
        RichTextBlock* last = texts.last();
        QTRY_VERIFY(texts.first()->knowsHeightFor(width));
        const auto beforePause = [&] {
            return sinceBuilt.elapsed() < PostBlockColumn::kLayOutAheadPauseMs;
        };
        if (beforePause()) {
            QVERIFY(!last->knowsHeightFor(width));
        }

        // The reader scrolls to the middle: what comes into sight is laid out there.
        RichTextBlock* middle = texts[texts.size() / 2];
        QVERIFY(!beforePause() || !middle->knowsHeightFor(width));
        area->verticalScrollBar()->setValue(middle->y());
        QTRY_VERIFY(middle->knowsHeightFor(width));
        if (beforePause()) {
            QVERIFY(!last->knowsHeightFor(width));
        }

        // After the pause the rest follows, and the column's height is the laid-out one.
        QTRY_VERIFY(std::all_of(texts.begin(), texts.end(), [width](const RichTextBlock* text) {
            return text->knowsHeightFor(width) && text->height() == text->heightForWidth(width);
        }));
        int expected = 0;
        for (int i = 0; i < view->count(); ++i) {
            expected += view->viewAt(i)->height();
        }
        QTRY_VERIFY(view->height() >= expected);
    }

    // Asked to lay out ahead now, the column lays out the text out of sight without waiting
    // for the reader's pause: the pause never ends, yet every text gets its height.
    void layingOutAheadNowSkipsThePause()
    {
        const auto window = showTestWindow(600, 400);
        QVERIFY(window);
        QScrollArea* area = scrollAreaFilling(window.get());
        auto* view = new PelorandHtmlWidget(hostilePostHtml::longArticle(60'000), TextStyle(), ns);
        area->setWidget(view);
        area->show();
        QList<PostBlockColumn*> columns;
        QTimer* pause = nullptr;
        // The column starts its pause once a text waits out of reach.
        const auto pauseStarted = [&] {
            columns = view->findChildren<PostBlockColumn*>();
            columns.append(view);
            for (PostBlockColumn* column : columns) {
                for (QTimer* timer : column->findChildren<QTimer*>()) {
                    if (timer->interval() == PostBlockColumn::kLayOutAheadPauseMs) {
                        pause = timer;
                    }
                }
            }
            return pause != nullptr;
        };
        QTRY_VERIFY(pauseStarted());
        int pauses = 0;
        connect(pause, &QTimer::timeout, pause, [&pauses] { ++pauses; });

        for (PostBlockColumn* column : columns) {
            column->layOutAheadNow();
        }
        const QList<RichTextBlock*> texts = view->findChildren<RichTextBlock*>();
        QVERIFY(texts.size() >= 6);
        QTRY_VERIFY(std::all_of(texts.begin(), texts.end(), [](const RichTextBlock* text) {
            return text->knowsHeightFor(text->width()) &&
                   text->height() == text->heightForWidth(text->width());
        }));
        QCOMPARE(pauses, 0);
        QVERIFY(!pause->isActive());
    }

    // A long post is read and built on a worker, and its views join the column a share of a
    // turn at a time: no stretch of the event loop comes near what building it all takes, only
    // near what a post of one text block takes.
    void longPostsBuildOffTheEventLoop()
    {
        const auto window = showTestWindow(600, 400);
        QVERIFY(window);
        const QString small = hostilePostHtml::longArticle(20'000);
        QVERIFY(small.size() <= PelorandHtmlWidget::kInlineBuildCharacters);
        // In the UI thread's CPU time, like the probe: other processes on a busy machine lengthen
        // neither.
        qint64 baselineMs = std::numeric_limits<qint64>::max();
        ThreadCpuTimer clock;
        for (int run = 0; run < 3; ++run) {
            clock.start();
            PelorandHtmlWidget view(small, TextStyle(), ns, window.get());
            QVERIFY(view.isBuilt());
            view.resize(600, view.heightForWidth(600));
            view.show();
            baselineMs = std::min(baselineMs, clock.elapsed());
        }

        const QString html = hostilePostHtml::longArticle(5'000'000);
        EventLoopStallProbe probe;
        clock.restart();
        auto* view = new PelorandHtmlWidget(html, TextStyle(), ns, window.get());
        view->resize(600, view->heightForWidth(600));
        view->show();
        probe.noteStretch(clock.elapsed());
        QVERIFY(!view->isBuilt());
        QSignalSpy built(view, &PelorandHtmlWidget::built);
        QTRY_VERIFY_WITH_TIMEOUT(view->isBuilt(), 60'000);
        QCOMPARE(built.size(), 1);
        QVERIFY(view->isTruncated());
        QVERIFY(view->count() > 10);
        auto* first = qobject_cast<RichTextBlock*>(view->viewAt(0));
        QVERIFY(first);
        QVERIFY(first->document()->toPlainText().startsWith(u"第 1 段："_s));
        QTRY_VERIFY(first->isVisible() && first->height() > 100);
        const qint64 longest = probe.longestMs();
        QVERIFY2(longest < 10 * baselineMs + 100,
                 qPrintable(u"%1 ms, a post of one block %2 ms"_s.arg(longest).arg(baselineMs)));
    }

    // Each share of a long post's views comes on a turn of the event loop of its own: the next
    // waits for the loop's timers (the window's painting among them), not only for the events
    // posted before it.
    void aLongPostsSharesWaitForTheEventLoop()
    {
        const auto window = showTestWindow(600, 400);
        QVERIFY(window);
        // Pictures cost their column little: text among them makes the shares many.
        const QString html =
            hostilePicturePostHtml(u"i.example"_s) + hostilePostHtml::longArticle(400'000);
        QVERIFY(html.size() > PelorandHtmlWidget::kInlineBuildCharacters);
        auto* view = new PelorandHtmlWidget(html, TextStyle(), ns, window.get());
        view->resize(600, view->heightForWidth(600));
        view->show();
        QElapsedTimer clock;
        clock.start();
        while (view->count() == 0 && clock.elapsed() < 60'000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QVERIFY(view->count() > 0);
        QVERIFY(!view->isBuilt());
        const int firstShare = view->count();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(view->count(), firstShare);
        QTRY_VERIFY_WITH_TIMEOUT(view->isBuilt(), 60'000);
        QVERIFY(view->count() > firstShare);
    }

    // A widget that goes while its post is built off the UI thread drops the result.
    void aLongPostGoneBeforeItIsBuiltIsDropped()
    {
        const auto window = showTestWindow(600, 400);
        QVERIFY(window);
        QPointer<PelorandHtmlWidget> view = new PelorandHtmlWidget(
            hostilePostHtml::longArticle(600'000), TextStyle(), ns, window.get());
        QVERIFY(!view->isBuilt());
        delete view;
        // The worker ends and its result arrives for nobody.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30'000));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window->findChildren<RichTextBlock*>().isEmpty());
    }

    // Showing a post's text and pictures runs none of their views through the style's polish,
    // which with a style sheet in place matches every rule against each new view.
    void postViewsSkipTheStyleSheetPolish()
    {
        class PolishCountingStyle final : public QProxyStyle {
        public:
            using QProxyStyle::polish;
            void polish(QWidget* widget) override
            {
                polished.insert(widget);
                QProxyStyle::polish(widget);
            }
            QSet<const QWidget*> polished;
        };
        PolishCountingStyle style;
        const std::unique_ptr<QWidget> window = showTestWindow(600, 800);
        if (!window) {
            QSKIP("the platform never exposes the window");
        }
        // A sheet of the window's own makes its children share its style.
        window->setStyleSheet(u"QPushButton { color: red; }"_s);
        window->setStyle(&style);
        auto* layout = new QVBoxLayout(window.get());
        auto* plain = new QLabel(u"标签"_s);
        layout->addWidget(plain);
        // Made in its place, as a page makes a floor's body.
        auto* post = new PelorandHtmlWidget(
            u"<p>第一段文字</p><img src=\"http://i.example/a.png\" width=\"300\" "
            u"height=\"1200\"><blockquote><p>引用</p></blockquote><img "
            u"src=\"http://i.example/b.png\" width=\"200\" height=\"100\"><p>最后</p>"_s,
            TextStyle(), ns, window.get());
        layout->addWidget(post);
        QTRY_VERIFY(post->isVisible() && plain->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(style.polished.contains(plain));
        QList<QWidget*> views = post->findChildren<QWidget*>();
        views.append(post);
        QVERIFY(!post->pictures().isEmpty());
        QVERIFY(!post->findChildren<RichTextBlock*>().isEmpty());
        for (const QWidget* view : std::as_const(views)) {
            QVERIFY2(!style.polished.contains(view), view->metaObject()->className());
        }
        window->setStyle(nullptr);
    }

    void messagesPagesNeitherShrinkNorTap()
    {
        PelorandHtmlWidget::Options options;
        options.enableImageShrink = false;
        options.enableImageTap = false;
        PelorandHtmlWidget view(u"<img src=\"http://i.example/tall.png\" width=\"300\" "
                                u"height=\"1600\">"_s,
                                TextStyle(), ns, options);
        view.resize(600, view.heightForWidth(600));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Fitted to the width at its full height, with no frame.
        PostPicture* picture = view.pictures().value(0);
        QVERIFY(picture && !picture->isShrunk());
        QCOMPARE(picture->rect().height(), 1600);
        QSignalSpy gallery(&view, &PelorandHtmlWidget::openPhotoGalleryRequested);
        const QPoint inside = picture->rect().topLeft() + QPoint(10, 10);
        QTest::mouseClick(&view, Qt::LeftButton, {}, inside);
        QCOMPARE(gallery.size(), 0);
        QTest::mouseMove(&view, inside);
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestPelorandHtmlWidget)
#include "test_pelorand_html_widget.moc"
