#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_body.h"
#include "services/media/image_loader.h"
#include "support/fake_image_routes.h"
#include "support/hostile_picture_post.h"
#include "support/thread_cpu_time.h"
#include "support/thread_page_builder.h"
#include "support/ui/app_router_harness.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/network_image_view.h"
#include "widgets/post/pelorand_html_widget.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

const QString kPicturesTid = QStringLiteral("5301");
constexpr int kPictureCount = 500;
// A short thread of a few pictures and replies with avatars.
const QString kShortTid = QStringLiteral("5302");

// Watches the image loader on every turn of the event loop.
class LoaderWatch final : public QObject {
public:
    explicit LoaderWatch(ImageLoader& loader)
        : m_loader(loader)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { sample(); });
        m_timer.start(0);
    }

    void sample()
    {
        maxInFlight = std::max(maxInFlight, m_loader.unfinishedLoadCount());
        maxCachedBytes = std::max(maxCachedBytes, m_loader.memoryCacheBytes());
    }

    int maxInFlight = 0;
    qint64 maxCachedBytes = 0;

private:
    ImageLoader& m_loader;
    QTimer m_timer;
};

bool settled(const ImageLoader& loader)
{
    return loader.unfinishedLoadCount() == 0 && loader.queuedLoadCount() == 0;
}

} // namespace

class TestThreadPagePictures final : public QObject {
    Q_OBJECT

private:
    FakeImageRoutes m_images;

    int pictureRequests(const AppRouterHarness& app) const
    {
        return int(app.forum.findRequests(m_images.host).size());
    }

    // The decoded pictures the post's views hold now, in bytes.
    static qint64 heldPictures(const QWidget* page)
    {
        qint64 pixels = 0;
        for (const NetworkImageView* view : page->findChildren<NetworkImageView*>()) {
            if (view->holdsImage()) {
                pixels += qint64(view->width()) * view->height();
            }
        }
        return pixels;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_images = registerFakeImageRoutes(webTestForum(), webTestEndpoints().forumDomain);
        FakeThread thread;
        thread.tid = kPicturesTid;
        thread.topicId = 788;
        thread.title = QStringLiteral("五百张图");
        thread.author = {QStringLiteral("10250001"), QStringLiteral("1025000100001"),
                         QStringLiteral("用户1"), QString()};
        thread.content = hostilePicturePostHtml(m_images.host, kPictureCount);

        FakeThread shortThread;
        shortThread.tid = kShortTid;
        shortThread.topicId = 788;
        shortThread.title = QStringLiteral("三张图");
        shortThread.author = thread.author;
        shortThread.author.avatar = m_images.generatedUrl(QSize(64, 64)).toString();
        for (int i = 0; i < 3; ++i) {
            shortThread.content +=
                QStringLiteral("<p><img src=\"%1\" width=\"640\" height=\"360\"></p>")
                    .arg(m_images
                             .generatedUrl(QSize(640, 360), QStringLiteral("jpg"),
                                           QString::number(i))
                             .toString());
        }
        for (int i = 0; i < 5; ++i) {
            FakeThreadReply reply;
            reply.pid = QString::number(530200 + i);
            const QString id = QString::number(10250010 + i);
            reply.author = {
                id, id + QStringLiteral("0001"), QStringLiteral("用户%1").arg(i),
                m_images.generatedUrl(QSize(64, 64), QStringLiteral("png"), id).toString()};
            reply.content = QStringLiteral("<p>第 %1 楼</p>").arg(i + 1);
            shortThread.replies.append(reply);
        }
        registerThreadRoutes(webTestForum(), webTestEndpoints().forumWebHost,
                             {ThreadPageBuilder(thread), ThreadPageBuilder(shortThread)});
    }

    // Going back lets go of everything the thread page made: the page, its view model, its post
    // views, columns and avatars, and the pictures they showed; a thread opened and left again
    // leaves no widget behind.
    void goingBackLetsGoOfThePage()
    {
        AppRouterHarness app(QSize(1000, 700));
        ImageLoader& loader = *app.imageLoader;
        const auto readAndGoBack = [&](QList<QPointer<QObject>>* made) {
            app.router->open(QStringLiteral("/thread/") + kShortTid);
            QPointer<ThreadPage> page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(page->viewModel().state() == ThreadDetailState::loaded &&
                                         !page->findChildren<PelorandHtmlWidget*>().isEmpty(),
                                     60'000);
            QCoreApplication::processEvents();
            QTRY_VERIFY_WITH_TIMEOUT(settled(loader), 60'000);
            QVERIFY(loader.memoryCacheBytes() > 0);
            if (made) {
                made->append(page.data());
                made->append(&page->viewModel());
                for (QObject* child : page->findChildren<QObject*>()) {
                    made->append(child);
                }
            }
            app.router->pop();
            QTRY_VERIFY_WITH_TIMEOUT(!page, 60'000);
            QTRY_VERIFY_WITH_TIMEOUT(settled(loader), 60'000);
        };

        readAndGoBack(nullptr);
        if (QTest::currentTestFailed()) {
            return;
        }
        const qsizetype widgets = QApplication::allWidgets().size();
        QList<QPointer<QObject>> made;
        readAndGoBack(&made);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(made.size() > 20);
        for (const QPointer<QObject>& object : std::as_const(made)) {
            QVERIFY(object.isNull());
        }
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::allWidgets().size(), widgets, 60'000);
        QCOMPARE(loader.memoryCacheBytes(), 0);
    }

    // A post of 500 large and oddly declared pictures: only those near the screen are asked
    // for, a few at a time; the decoded pictures stay within the window-sized cache while the
    // reader scrolls through all of them, and closing the page gives them all back.
    void manyPicturesStayBoundedByTheScreen()
    {
        AppRouterHarness app(QSize(1000, 700));
        ImageLoader& loader = *app.imageLoader;
        LoaderWatch watch(loader);
        app.forum.clearRequests();

        // The UI thread's share of opening, in its CPU time: a busy machine does not lengthen it.
        ThreadCpuTimer opening;
        opening.start();
        app.router->open(QStringLiteral("/thread/") + kPicturesTid);
        auto* page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->viewModel().state() == ThreadDetailState::loaded, 60'000);
        QVERIFY2(opening.elapsed() < 20'000, "the page took far too long to open");
        // A long body is built off the UI thread; its pictures come once it is.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto bodies = page->findChildren<PelorandHtmlWidget*>();
                return !bodies.isEmpty() &&
                       std::all_of(bodies.begin(), bodies.end(),
                                   [](const PelorandHtmlWidget* body) { return body->isBuilt(); });
            }(),
            60'000);
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(settled(loader), 60'000);
        const int openedWith = pictureRequests(app);
        qInfo("after opening: %d picture requests, at most %d loads at once, %lld cached bytes",
              openedWith, watch.maxInFlight, loader.memoryCacheBytes());
        QVERIFY(openedWith > 0);
        QVERIFY2(openedWith < 60, qPrintable(QString::number(openedWith)));
        QCOMPARE(loader.memoryCacheLimit(), ImageLoader::memoryCacheLimitForWindow(
                                                page->window()->size(), page->devicePixelRatioF()));

        QScrollArea* area = page->body()->scrollArea();
        QScrollBar* bar = area->verticalScrollBar();
        qint64 maxHeldPixels = 0;
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + area->viewport()->height());
            QCoreApplication::processEvents();
            QTRY_VERIFY_WITH_TIMEOUT(settled(loader), 60'000);
            maxHeldPixels = std::max(maxHeldPixels, heldPictures(page));
        }
        qInfo("at the end: %d picture requests, at most %d loads at once, %lld cached bytes at "
              "most, %lld pixels held by views at most",
              pictureRequests(app), watch.maxInFlight, watch.maxCachedBytes, maxHeldPixels);
        QVERIFY2(watch.maxInFlight <= ImageLoaderOptions().maxLoadsInFlight,
                 qPrintable(QString::number(watch.maxInFlight)));
        // Every picture is shown at some point, so each was asked for once, and a second time,
        // larger, at most when its declared size was wrong (two shapes in ten; this loader
        // keeps no disk cache).
        QVERIFY(pictureRequests(app) >= kPictureCount);
        QVERIFY2(pictureRequests(app) <= kPictureCount * 6 / 5,
                 qPrintable(QString::number(pictureRequests(app))));
        // What views hold is counted by the cache and within its bound: a few screenfuls.
        QVERIFY2(watch.maxCachedBytes <= loader.memoryCacheLimit(),
                 qPrintable(QString::number(watch.maxCachedBytes)));
        const qint64 screenful = qint64(area->viewport()->width()) * area->viewport()->height();
        QVERIFY2(maxHeldPixels <= 6 * screenful, qPrintable(QString::number(maxHeldPixels)));

        app.closePages();
        QTRY_VERIFY_WITH_TIMEOUT(settled(loader), 60'000);
        QCOMPARE(loader.memoryCacheBytes(), 0);
    }
};

QTEST_MAIN(TestThreadPagePictures)
#include "test_thread_page_pictures.moc"
