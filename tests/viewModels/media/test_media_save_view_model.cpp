/*
 * Runs MediaSaveViewModel against a fake forum server and checks its busy flags, the messages it
 * sends and the files that end up on disk. init() builds a fresh environment over a temporary
 * directory, and each test makes its own model on that context. A save returns before its result
 * is known, so the tests wait with the QTRY_ macros, which keep the event loop running. Where
 * timing matters, hold() keeps the server's answer back until the test has looked at the model in
 * mid-request.
 */
#include "support/fake_answer_gate.h"
#include "support/fake_media_download_routes.h"
#include "support/media_save_environment.h"
#include "support/task_runner.h"
#include "viewModels/media/media_save_view_model.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kHost = u"media.vizu.test"_s;

// Ignores its argument and finishes without awaiting anything. init() hands it to the environment,
// so the tests start from a catalogue with no categories.
QCoro::Task<QByteArray> catalogue(QString)
{
    co_return QByteArray(R"({"categories": []})");
}

} // namespace

// QTest runs init() and cleanup() around each test function and around each data row, so no row
// sees files or favourites left by another.
class TestMediaSaveViewModel final : public QObject {
    Q_OBJECT

    FakeForumFixture m_forum;
    // Replacing this pointer in init() deletes the previous directory. cleanup() has dropped the
    // environment by then, so nothing built on the old path is left.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MediaSaveEnvironment> m_media;

    QString folder(const QString& name) const { return m_dir->filePath(name); }
    static QString url(const QString& path) { return u"http://"_s + kHost + path; }

    // Answers the path with a JPEG once the gate opens.
    std::shared_ptr<FakeAnswerGate> hold(const QString& path)
    {
        auto gate = std::make_shared<FakeAnswerGate>();
        // The body is that of /a.jpg whatever the path, so /old.mp4 and /new.mp4 are answered as
        // image/jpeg too. The flag and message tests do not look at the content.
        m_forum.server().setResponse(
            "GET", kHost, path,
            FakeHttpResponse::bytes(fakeMediaDownloads::bodyFor(u"/a.jpg"_s), "image/jpeg")
                .holdUntil(gate));
        return gate;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        // The server is started once for the whole run. Two tests expect exactly one request for
        // /held.jpg, so what the previous test left has to go before the routes are registered
        // again.
        m_forum.reset();
        fakeMediaDownloads::registerRoutes(m_forum.server(), kHost);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_media = std::make_unique<MediaSaveEnvironment>(m_forum, m_dir->path(), catalogue);
        // Two different folders let a test tell from the place of a file which kind of save wrote
        // it.
        runTask(m_media->settings.updateImageSaveDirectoryPath(folder(u"images"_s)));
        runTask(m_media->settings.updateVideoSaveDirectoryPath(folder(u"videos"_s)));
    }

    void cleanup() { m_media.reset(); }

    void savesIntoTheFolderOfItsKind_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("image") << false << u"/a.jpg"_s << u"images"_s;
        QTest::newRow("video") << true << u"/video/12345"_s << u"videos"_s;
    }

    void savesIntoTheFolderOfItsKind()
    {
        QFETCH(bool, video);
        QFETCH(QString, path);
        QFETCH(QString, folder);
        MediaSaveViewModel model(m_media->context);
        QSignalSpy messages(&model, &MediaSaveViewModel::messageRequested);
        video ? model.saveVideo(url(path)) : model.saveImage(url(path));
        // No event loop runs between the call and these checks, so the flag has to be up before
        // saveVideo() or saveImage() returns.
        QCOMPARE(model.isSavingVideo(), video);
        QCOMPARE(model.isSavingImage(), !video);
        QTRY_COMPARE(messages.count(), 1);
        // Checked without a wait: once the message can be seen, the flag has to be down.
        QVERIFY(!model.isSavingImage() && !model.isSavingVideo());
        // QFETCH declares a local variable named folder that hides the method, hence this->.
        const QDir saved(this->folder(folder));
        const QStringList files = saved.entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // The test fixes no file name. It takes the one found on disk and expects the message to
        // give that full path in the platform's notation.
        QCOMPARE(messages.at(0).at(0).toString(),
                 u"已保存至 "_s + QDir::toNativeSeparators(saved.filePath(files.at(0))));
    }

    void aSecondRequestWhileBusyIsIgnoredAndTheOthersStayFree()
    {
        MediaSaveViewModel model(m_media->context);
        QSignalSpy messages(&model, &MediaSaveViewModel::messageRequested);
        QSignalSpy changed(&model, &MediaSaveViewModel::changed);
        auto gate = hold(u"/held.jpg"_s);
        model.saveImage(url(u"/held.jpg"_s));
        model.saveImage(url(u"/held.jpg"_s));
        // One change for two calls: the first raises the flag, the second leaves without a signal.
        QCOMPARE(changed.count(), 1);
        QVERIFY(model.isSavingImage());
        QVERIFY(!model.isSavingVideo() && !model.isAddingFavorite());
        QTRY_COMPARE(m_forum.server().findRequests(kHost, u"/held.jpg"_s).size(), 1);

        gate->release();
        QTRY_VERIFY(!model.isSavingImage());
        QCOMPARE(messages.count(), 1);
        // Counted again after the save has ended, which also rules out that the second call was
        // queued and sent later.
        QCOMPARE(m_forum.server().findRequests(kHost, u"/held.jpg"_s).size(), 1);
    }

    void outcomesAreToldInTheirOwnWords_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("provided");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("image without the save service")
            << u"image"_s << false << url(u"/a.jpg"_s) << u"保存图片失败，请稍后重试。"_s;
        QTest::newRow("video without the save service")
            << u"video"_s << false << url(u"/video/12345"_s) << u"保存视频失败，请稍后重试。"_s;
        // The service's own sentence is passed on here, not the general one of the row above.
        QTest::newRow("video cut short, in the service's words")
            << u"video"_s << true << url(u"/cut.mp4"_s) << u"下载媒体失败，请稍后重试。"_s;
        QTest::newRow("favourite without the catalogue")
            << u"favourite"_s << false << u"https://pic.vizu.test/b.png"_s
            << u"加入收藏失败，请稍后重试。"_s;
        QTest::newRow("favourite that is not a web address")
            << u"favourite"_s << true << u"ftp://pic.vizu.test/b.png"_s
            << u"加入收藏失败，请稍后重试。"_s;
        QTest::newRow("favourite stored")
            << u"favourite"_s << true << u"https://pic.vizu.test/b.png"_s << u"已加入收藏"_s;
    }

    void outcomesAreToldInTheirOwnWords()
    {
        QFETCH(QString, action);
        QFETCH(bool, provided);
        QFETCH(QString, address);
        // A context without services. It is declared before the model and so outlives it.
        AppContext bare;
        MediaSaveViewModel model(provided ? m_media->context : bare);
        QSignalSpy messages(&model, &MediaSaveViewModel::messageRequested);
        if (action == u"image") {
            model.saveImage(address);
        } else if (action == u"video") {
            model.saveVideo(address);
        } else {
            model.addFavoriteImage(address);
        }
        QTRY_COMPARE(messages.count(), 1);
        QTEST(messages.at(0).at(0).toString(), "message");
        QVERIFY(!model.isSavingImage() && !model.isSavingVideo() && !model.isAddingFavorite());
        const bool stored = messages.at(0).at(0).toString() == u"已加入收藏";
        // The store is read in the image and video rows as well, where it must stay empty; one
        // item is expected just for the row that reports the favourite as stored.
        QCOMPARE(runTask(m_media->favorites->load()).items.size(), stored ? 1 : 0);
    }

    void anotherVideoFreesTheSaveButTheOldOneStillTells()
    {
        MediaSaveViewModel model(m_media->context);
        QSignalSpy messages(&model, &MediaSaveViewModel::messageRequested);
        auto oldGate = hold(u"/old.mp4"_s);
        auto newGate = hold(u"/new.mp4"_s);
        model.saveVideo(url(u"/old.mp4"_s));
        // Lowers the flag while /old.mp4 is still unanswered. The save itself goes on, as its
        // message further down shows.
        model.releaseVideoSave();
        QVERIFY(!model.isSavingVideo());
        model.saveVideo(url(u"/new.mp4"_s));
        QVERIFY(model.isSavingVideo());
        // Makes sure the newer save is in flight before the older one is let go.
        QTRY_COMPARE(m_forum.server().findRequests(kHost, u"/new.mp4"_s).size(), 1);

        // The older save leaves the newer one's busy flag alone.
        oldGate->release();
        QTRY_COMPARE(messages.count(), 1);
        QVERIFY(model.isSavingVideo());
        newGate->release();
        QTRY_VERIFY(!model.isSavingVideo());
        // One message from each save, the released one included.
        QCOMPARE(messages.count(), 2);
    }

    void resultsAfterTheModelIsGoneAreDropped()
    {
        auto model = std::make_unique<MediaSaveViewModel>(m_media->context);
        QSignalSpy messages(model.get(), &MediaSaveViewModel::messageRequested);
        auto gate = hold(u"/held.jpg"_s);
        model->saveImage(url(u"/held.jpg"_s));
        // The request must have reached the server before the model goes, or the test would not
        // cover an answer that is still on its way.
        QTRY_COMPARE(m_forum.server().findRequests(kHost, u"/held.jpg"_s).size(), 1);
        model.reset();
        gate->release();
        // The file is still written; nobody is told.
        QTRY_COMPARE(QDir(folder(u"images"_s)).entryList(QDir::Files).size(), 1);
        // The spy outlives its sender and keeps its count. The file on disk shows that the save
        // has run to its end.
        QCOMPARE(messages.count(), 0);
    }
};

QTEST_MAIN(TestMediaSaveViewModel)
#include "test_media_save_view_model.moc"
