/*
 * Saves images and videos from a fake forum server into a temporary folder, then checks the files,
 * the requests the server got and the message of each failure. Qt Test calls a data function
 * before init() runs for its rows, so rows can't know the temporary folder and carry a placeholder
 * that rooted() fills in later. init() gives each row a new folder and a new service, while the
 * server is started once and reset. Saves go through runTask(), so the checks after it see the
 * finished result. An empty expected error means that the save must succeed.
 */
#include "network/cookie_header_source.h"
#include "platform/platform_paths.h"
#include "services/media/media_save_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_media_download_routes.h"
#include "support/manual_clock.h"
#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString mediaHost = QStringLiteral("media.vizu.test");
const QString blocker = QStringLiteral("blocker");

// The folder can change after the service is built, and folders() does change it, so the service
// has to ask for it when it saves.
class FixedDownloadFolder final : public PlatformPaths {
public:
    QString folder;
    QString defaultDownloadFolder() const override { return folder; }
};

// A signed-in session whose cookie would go to every forum host, the media host included.
class SignedInSession final : public CookieHeaderSource {
public:
    QString getCookieHeaderForUriSync(const QUrl&) const override
    {
        // Must not be empty: the check in saves() that no request carries a cookie proves
        // something only while there is one to send.
        return QStringLiteral("session=secret");
    }
};

QString media(const char* pathAndQuery)
{
    return QStringLiteral("http://") + mediaHost + QString::fromUtf8(pathAndQuery);
}

// A file that can't be opened reads the same as an empty one, so compare the result with contents
// that aren't empty, such as "mine".
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so a leftover temporary file with a leading dot breaks
// the comparisons. A folder that doesn't exist gives an empty list, which refusesTheLocalNetwork()
// counts as no files.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestMediaSaveService final : public QObject {
    Q_OBJECT

private:
    SignedInSession m_session;
    FixedDownloadFolder m_paths;
    ManualClock m_clock;
    FakeForumFixture m_forum;
    std::unique_ptr<QTemporaryDir> m_root;
    // Declared last so that it is destroyed first, before the client, paths and clock handed to
    // it.
    std::unique_ptr<MediaSaveService> m_service;

    // Needs m_root, so call it only after init(). Text without the placeholder comes back
    // unchanged, and an empty expected error stays empty.
    QString rooted(QString path) const
    {
        return path.replace(QStringLiteral("<root>"), m_root->path());
    }

    // Not a coroutine itself: it picks a call and hands on its task. The address is a reference,
    // so the caller must keep it alive until the task is done, as runTask() around the call does.
    QCoro::Task<SavedMediaFile> save(bool video, std::optional<QString> folder,
                                     const QString& address)
    {
        return video ? m_service->saveVideo(std::move(folder), address)
                     : m_service->saveImage(std::move(folder), address);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start({.cookies = &m_session})); }

    void init()
    {
        m_forum.reset({.cookies = &m_session});
        fakeMediaDownloads::registerRoutes(m_forum.server(), mediaHost);
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // Not created here: the first row of folders() needs the service to make it, and saves()
        // makes it itself to put files there first.
        m_paths.folder = m_root->filePath(QStringLiteral("profile/Downloads"));
        m_service = std::make_unique<MediaSaveService>(m_forum.client(), m_paths, m_clock);
    }

    void saves_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("saves");
        // Files in the folder before the saves; they must come out untouched.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("names"); // the saved files, in order
        QTest::addColumn<QString>("error");
        // The request as the media host got it; no path: nothing was sent.
        QTest::addColumn<QString>("downloadPath");
        QTest::addColumn<QByteArray>("downloadQuery");
        // True when the requests must carry the service's gif Accept header, false when they must
        // not.
        QTest::addColumn<bool>("gifAccept");
        QTest::addColumn<int>("stallTimeoutMs"); // 0 keeps the service's own

        const QString invalid = mediaSaveService::invalidAddressMessage;
        const QString failed = mediaSaveService::downloadFailedMessage;
        // Files without a usable name are named after the clock in milliseconds. This is read
        // ahead of the save, so the rows hold only while nothing moves the manual clock in
        // between.
        const QString now = QString::number(m_clock.nowMs());
        // One successful save into an empty folder with no query sent. Rows that differ in this
        // spell out their values in the order of the addColumn() calls.
        const auto row = [](const char* name, bool video, const QString& address,
                            const QStringList& names, const QString& downloadPath,
                            bool gifAccept = false) {
            QTest::newRow(name) << video << address << 1 << QStringList() << names << QString()
                                << downloadPath << QByteArray() << gifAccept << 0;
        };
        const auto failure = [](const char* name, bool video, const QString& address,
                                const QString& error, const QString& downloadPath,
                                const QStringList& existing = {}, int stallTimeoutMs = 0) {
            QTest::newRow(name) << video << address << 1 << existing << QStringList() << error
                                << downloadPath << QByteArray() << false << stallTimeoutMs;
        };

        row("name from the address", false, media("/a.jpg"), {u"a.jpg"_s}, u"/a.jpg"_s);
        row("extension case kept", false, media("/photo.JPG"), {u"photo.JPG"_s}, u"/photo.JPG"_s);
        // %3A and %3F are ":" and "?". The server sees them decoded in the path with an empty
        // query, so the escaped question mark didn't start one; in the file name each becomes "_",
        // giving "x_y_.png".
        row("refused characters", false, media("/x%3Ay%3F.png"), {u"x_y_.png"_s}, u"/x:y?.png"_s);
        QTest::newRow("plain image keeps its query")
            << false << media("/a.jpg?x-oss-process=image/resize,w_100") << 1 << QStringList()
            << QStringList{u"a.jpg"_s} << QString() << u"/a.jpg"_s
            << QByteArray("x-oss-process=image/resize,w_100") << false << 0;
        row("gif preview query dropped", false,
            media("/anim/a.gif?x-oss-process=image/resize,w_100"), {u"a.gif"_s}, u"/anim/a.gif"_s,
            true);
        row("gif link decoration cut", false, media("/anim/b.gif!thumb"), {u"b.gif"_s},
            u"/anim/b.gif"_s, true);
        // The gif rule needs the extension to be exactly "gif". This address and the next go out
        // unchanged and without the gif header, and the saved extension is replaced: c.gifv
        // becomes c.webp, d.gif2 becomes d.jpg.
        row(".gifv is no gif", false, media("/anim/c.gifv"), {u"c.webp"_s}, u"/anim/c.gifv"_s);
        row(".gif2 is no gif", false, media("/anim/d.gif2"), {u"d.jpg"_s}, u"/anim/d.gif2"_s);
        // Without an extension the last path segment isn't used for the name: "12345" is gone and
        // the clock value stands in its place.
        row("video named by time and content type", true, media("/video/12345"), {now + u".mp4"_s},
            u"/video/12345"_s);
        row("image without a usable content type", false, media("/img/noext"), {now + u".jpg"_s},
            u"/img/noext"_s);
        row("large body streamed", true, media("/big.mp4"), {u"big.mp4"_s}, u"/big.mp4"_s);
        // The base name stays and the extension is replaced in this row and the next three, since
        // the system could run such a file when it is opened. The request still goes to the
        // address as given.
        row("program extension refused", false, media("/evil.exe"), {u"evil.png"_s},
            u"/evil.exe"_s);
        row("screen saver extension refused", true, media("/run.scr"), {u"run.mp4"_s},
            u"/run.scr"_s);
        row("shortcut extension refused", false, media("/desktop.lnk"), {u"desktop.jpg"_s},
            u"/desktop.lnk"_s);
        row("html application refused", false, media("/page.hta"), {u"page.jpg"_s}, u"/page.hta"_s);
        // Windows reserves names such as CON and COM1 in either case and with an extension too.
        // The base name becomes "_", while ".PNG" in the next row keeps its case.
        row("device name", false, media("/CON.jpg"), {u"_.jpg"_s}, u"/CON.jpg"_s);
        row("device name with a digit", false, media("/com1.PNG"), {u"_.PNG"_s}, u"/com1.PNG"_s);
        QTest::newRow("unique names") << false << media("/a.jpg") << 3 << QStringList()
                                      << QStringList{u"a.jpg"_s, u"a_1.jpg"_s, u"a_2.jpg"_s}
                                      << QString() << u"/a.jpg"_s << QByteArray() << false << 0;
        QTest::newRow("taken name moves on")
            << false << media("/a.jpg") << 1 << QStringList{u"a.jpg"_s} << QStringList{u"a_1.jpg"_s}
            << QString() << u"/a.jpg"_s << QByteArray() << false << 0;

        // The first four addresses are refused before anything is sent, hence the empty path.
        failure("bare path", false, u"/a.jpg"_s, invalid, QString());
        failure("blank", false, u"   "_s, invalid, QString());
        failure("file scheme", false, u"file:///etc/hosts"_s, invalid, QString());
        failure("no host", false, u"http:///a.jpg"_s, invalid, QString());
        // The sentence is spelled out to pin its wording and the place of the status number; the
        // next row builds its text with httpStatusMessage().
        failure("not found", false, media("/missing.jpg"), u"下载媒体失败（HTTP 404）。"_s,
                u"/missing.jpg"_s);
        // A video address is downloaded as it is given: this one has no route.
        failure("gif address of a video unchanged", true, media("/anim/b.gif!thumb"),
                mediaSaveService::httpStatusMessage(404), u"/anim/b.gif!thumb"_s);
        // The shortened timeout spares the test the wait for the service's own.
        failure("stalled", true, media("/stall.mp4"), failed, fakeMediaDownloads::stalledPath, {},
                FakeForumFixture::stalledAnswerTimeoutMs);
        // A file of the same name is already there, so this also checks that the partial download
        // is removed and the older file is neither overwritten nor deleted with it.
        failure("body cut short", true, media("/cut.mp4"), failed, u"/cut.mp4"_s, {u"cut.mp4"_s});
    }
    void saves()
    {
        QFETCH(bool, video);
        QFETCH(QString, address);
        QFETCH(int, saves);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        QFETCH(QString, downloadPath);
        QFETCH(QByteArray, downloadQuery);
        QFETCH(bool, gifAccept);
        QFETCH(int, stallTimeoutMs);
        const QString folder = m_paths.folder;
        QVERIFY(QDir().mkpath(folder));
        for (const QString& name : std::as_const(existing)) {
            // Closed at the end of each pass, so "mine" is on disk before the save starts.
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }
        if (stallTimeoutMs > 0) {
            m_service->setStallTimeoutMs(stallTimeoutMs);
        }

        QStringList saved;
        for (int i = 0; i < saves; ++i) {
            try {
                const SavedMediaFile file = runTask(save(video, std::nullopt, address));
                const QFileInfo info(file.path);
                QVERIFY(info.isAbsolute());
                QCOMPARE(info.absolutePath(), QFileInfo(folder).absoluteFilePath());
                QCOMPARE(readFile(file.path), fakeMediaDownloads::bodyFor(downloadPath));
                saved.append(info.fileName());
            } catch (const MediaSaveException& failure) {
                // A failure the row didn't expect stops here with its message. The opposite case,
                // a save that works where an error was expected, is caught after the loop: saved
                // then holds a name while names is empty.
                QVERIFY2(!error.isEmpty(), qPrintable(failure.message()));
                QCOMPARE(failure.message(), error);
            }
        }
        QCOMPARE(saved, names);

        // Nothing but the saved files joined the folder, and what was there stays as it was.
        QStringList expected = existing + names;
        expected.sort();
        QCOMPARE(filesIn(folder), expected);
        for (const QString& name : std::as_const(existing)) {
            QCOMPARE(readFile(QDir(folder).filePath(name)), QByteArray("mine"));
        }

        const QList<FakeHttpRequest> requests = m_forum.server().findRequests(mediaHost);
        if (downloadPath.isEmpty()) {
            QVERIFY(requests.isEmpty());
            return;
        }
        QVERIFY(!requests.isEmpty());
        for (const FakeHttpRequest& request : requests) {
            QVERIFY2(!request.hasHeader("cookie"), request.header("cookie").constData());
            QCOMPARE(request.path, downloadPath);
            QCOMPARE(request.rawQuery, downloadQuery);
            // Compares two truth values, so the gif header is required in gif rows and forbidden
            // in the others.
            QCOMPARE(request.header("accept") == MediaSaveService::gifAcceptHeader, gifAccept);
        }
    }

    // Nothing is fetched from this machine or its network on a post's word: not at the address
    // given, nor where a redirect leads.
    void refusesTheLocalNetwork_data()
    {
        QTest::addColumn<QString>("address");
        // Answered there by a redirect to the address, when set.
        QTest::addColumn<QString>("redirectTo");
        QTest::addColumn<QString>("error");
        const QString invalid = mediaSaveService::invalidAddressMessage;
        const QString failed = mediaSaveService::downloadFailedMessage;
        QTest::newRow("loopback") << u"http://127.0.0.1:1/a.jpg"_s << QString() << invalid;
        QTest::newRow("metadata address")
            << u"http://169.254.169.254/latest/a.jpg"_s << QString() << invalid;
        QTest::newRow("decimal loopback") << u"http://2130706433/a.jpg"_s << QString() << invalid;
        QTest::newRow("private, mapped in IPv6")
            << u"https://[::ffff:10.0.0.1]/a.jpg"_s << QString() << invalid;
        QTest::newRow("localhost") << u"http://localhost:8080/a.jpg"_s << QString() << invalid;
        // The first request is allowed and answered; the refusal comes at the redirect, so the
        // message is the failed download and not the invalid address.
        QTest::newRow("redirect to loopback")
            << media("/moved.jpg") << u"http://127.0.0.1:1/a.jpg"_s << failed;
        QTest::newRow("redirect to the metadata address")
            << media("/moved.jpg") << u"http://169.254.169.254/a.jpg"_s << failed;
        QTest::newRow("redirect to another public address is followed")
            << media("/moved.jpg") << media("/a.jpg") << QString();
    }

    void refusesTheLocalNetwork()
    {
        QFETCH(QString, address);
        QFETCH(QString, redirectTo);
        QFETCH(QString, error);
        const QUrl url(address);
        if (!redirectTo.isEmpty()) {
            m_forum.server().setResponse("GET", url.host(), url.path(),
                                         FakeHttpResponse::redirect(redirectTo.toUtf8()));
        }
        QString outcome;
        try {
            runTask(m_service->saveImage(std::nullopt, address));
        } catch (const MediaSaveException& failure) {
            // Stays empty on success, so one comparison covers both results.
            outcome = failure.message();
        }
        QCOMPARE(outcome, error);
        // Only the forum's media host was ever asked.
        for (const FakeHttpRequest& request : m_forum.server().requests()) {
            QCOMPARE(request.host, mediaHost);
        }
        // Rows with a direct address must send nothing at all, while redirect rows must show at
        // least the first request.
        QCOMPARE(m_forum.server().requests().isEmpty(), redirectTo.isEmpty());
        QCOMPARE(filesIn(m_paths.folder).size(), error.isEmpty() ? 1 : 0);
    }

    void folders_data()
    {
        QTest::addColumn<std::optional<QString>>("setting");
        QTest::addColumn<QString>("defaultFolder");
        QTest::addColumn<QString>("savedIn"); // empty on failure
        QTest::addColumn<QString>("error");
        const QString downloads = QStringLiteral("<root>/profile/Downloads");
        QTest::newRow("no setting: default folder created")
            << std::optional<QString>() << downloads << downloads << QString();
        QTest::newRow("blank setting: default folder")
            << std::optional<QString>(QStringLiteral(" \t ")) << downloads << downloads
            << QString();
        QTest::newRow("setting trimmed and created")
            << std::optional<QString>(QStringLiteral("  <root>/chosen/deep  ")) << downloads
            << QStringLiteral("<root>/chosen/deep") << QString();
        // The setting is trimmed before use, so the message names the path without its outer
        // blanks. The message for the default folder in the next row is fixed text.
        QTest::newRow("setting unreachable")
            << std::optional<QString>(QStringLiteral(" <root>/blocker/sub ")) << downloads
            << QString() << QStringLiteral("无法访问保存目录：<root>/blocker/sub");
        QTest::newRow("default unreachable")
            << std::optional<QString>() << QStringLiteral("<root>/blocker/Downloads") << QString()
            << mediaSaveService::defaultFolderUnavailableMessage;
    }
    void folders()
    {
        QFETCH(std::optional<QString>, setting);
        QFETCH(QString, defaultFolder);
        QFETCH(QString, savedIn);
        QFETCH(QString, error);
        // A file where a folder would have to be.
        QFile file(m_root->filePath(blocker));
        // A plain file can't hold a subfolder, so creating one below it fails for every user, even
        // one whom permission bits wouldn't stop.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        m_paths.folder = rooted(defaultFolder);
        if (setting) {
            setting = rooted(*setting);
        }
        try {
            const SavedMediaFile saved = runTask(m_service->saveImage(setting, media("/a.jpg")));
            QVERIFY2(error.isEmpty(), "saved");
            QCOMPARE(QFileInfo(saved.path).absolutePath(), rooted(savedIn));
            QCOMPARE(QFileInfo(saved.path).fileName(), QStringLiteral("a.jpg"));
        } catch (const MediaSaveException& failure) {
            // In rows that must succeed the error is empty, so an unexpected failure doesn't match
            // and fails here.
            QCOMPARE(failure.message(), rooted(error));
        }
    }

    void newFilesNeverFollowALink()
    {
        const QString outside = m_root->filePath(QStringLiteral("outside.jpg"));
        const QDir folder(m_root->path());
        // The link's target doesn't exist. On Unix, an existence check follows the link and
        // reports a.jpg as missing, and a plain open for writing would then create outside.jpg
        // through it.
        QVERIFY(QFile::link(outside, folder.filePath(QStringLiteral("a.jpg"))));
        // A folder takes a name just as a file does, so a_1.jpg is passed over and a_2.jpg is the
        // first free one.
        QVERIFY(folder.mkdir(QStringLiteral("a_1.jpg")));
        const std::unique_ptr<QFile> file =
            mediaSaveService::createUniqueFile(m_root->path(), QStringLiteral("a.jpg"));
        QVERIFY(file && file->isOpen());
        QCOMPARE(QFileInfo(file->fileName()).fileName(), QStringLiteral("a_2.jpg"));
        QVERIFY(!QFileInfo::exists(outside));
    }
};

QTEST_GUILESS_MAIN(TestMediaSaveService)
#include "test_media_save_service.moc"
