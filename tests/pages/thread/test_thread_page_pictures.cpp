#include "pages/thread/thread_page.h"
#include "pages/thread/thread_page_body.h"
#include "services/media/image_loader.h"
#include "support/fake_image_routes.h"
#include "support/hostile_picture_post.h"
#include "support/thread_page_builder.h"
#include "support/ui/app_router_harness.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/network_image_view.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

const QString kPicturesTid = QStringLiteral("5301");
constexpr int kPictureCount = 500;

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

} // namespace

class TestThreadPagePictures final : public QObject {
    Q_OBJECT

private:
    FakeImageRoutes m_images;

    int pictureRequests(const AppRouterHarness& app) const
    {
        return int(app.forum.findRequests(m_images.host).size());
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
        registerThreadRoutes(webTestForum(), webTestEndpoints().forumWebHost,
                             {ThreadPageBuilder(thread)});
    }

    // A post of 500 large and oddly declared pictures, opened, scrolled through and closed.
    void manyPicturesThroughThePage()
    {
        AppRouterHarness app(QSize(1000, 700));
        ImageLoader& loader = *app.imageLoader;
        LoaderWatch watch(loader);
        app.forum.clearRequests();

        QElapsedTimer opening;
        opening.start();
        app.router->open(QStringLiteral("/thread/") + kPicturesTid);
        auto* page = app.shownWidget<ThreadPage>(QStringLiteral("thread-page"));
        QVERIFY(page);
        QTRY_VERIFY(page->viewModel().state() == ThreadDetailState::loaded);
        QVERIFY2(opening.elapsed() < 20'000, "the page took far too long to open");
        QTRY_VERIFY_WITH_TIMEOUT(loader.unfinishedLoadCount() == 0, 60'000);
        qInfo("after opening: %d picture requests, at most %d loads at once, %lld cached bytes",
              pictureRequests(app), watch.maxInFlight, loader.memoryCacheBytes());

        QScrollBar* bar = page->body()->scrollArea()->verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + page->body()->scrollArea()->viewport()->height());
            QCoreApplication::processEvents();
            QTRY_VERIFY_WITH_TIMEOUT(loader.unfinishedLoadCount() == 0, 60'000);
        }
        qInfo("at the end: %d picture requests, at most %d loads at once, %lld cached bytes "
              "at most",
              pictureRequests(app), watch.maxInFlight, watch.maxCachedBytes);

        app.closePages();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qInfo("closed: %lld cached bytes", loader.memoryCacheBytes());
    }
};

QTEST_MAIN(TestThreadPagePictures)
#include "test_thread_page_pictures.moc"
