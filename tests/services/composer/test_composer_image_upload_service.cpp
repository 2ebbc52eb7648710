/*
 * Checks the picture upload service against a fake forum server, from the bytes of the request to
 * the wording of each failure. The server is started once; the sign-in, routes, fake state and
 * temporary directory are renewed before every test function and data row. Most tests write a
 * small file, build a service from the shared session and client, and run one upload to its end.
 * Others call the service's static helpers directly, to check part names, content types and answer
 * parsing without any traffic.
 */
#include "network/http_response.h"
#include "platform/composer_local_files.h"
#include "services/composer/composer_image_upload_service.h"
#include "support/fake_composer_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_session_routes.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Upload = VizuComposerImageUploadService;

// uploads() picks requests by this path, so the session's own requests are not counted as uploads.
const QString kUploadPath = QStringLiteral("/postnew/multiUpload");
// The content holds a zero byte and bytes that are not valid text, so any step treating it as a
// string would damage it. The array has 20 bytes with its terminator; taking one off leaves the 19
// of the picture, and the explicit length carries them past the zero.
constexpr char kPictureBytes[] = "\x89PNG\r\n\x1a\n-picture-\x00\xff";
const QByteArray kPicture(kPictureBytes, sizeof(kPictureBytes) - 1);

ComposerAttachment imageAttachment(const std::optional<QString>& localPath,
                                   const std::optional<QString>& remoteUrl = std::nullopt)
{
    ComposerAttachment attachment;
    attachment.id = QStringLiteral("image-attachment-1-1");
    attachment.label = QStringLiteral("图片 1");
    attachment.localPath = localPath;
    attachment.remoteUrl = remoteUrl;
    attachment.signedRemoteUrl = QStringLiteral("https://signed.example/x");
    attachment.progress = 0.2;
    attachment.errorMessage = QStringLiteral("earlier failure");
    return attachment;
}

} // namespace

// Lets the response type be a column of a data table. It must stand outside any function or
// namespace, and before the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(FakeHttpResponse)

class TestComposerImageUploadService final : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last, because the sign-in and the services are built on it.
    FakeForumFixture m_forum;
    // The fake forum's side of the upload route: it records the pictures received and can be told
    // how to answer the next upload.
    std::shared_ptr<FakeComposerState> m_state;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::unique_ptr<QTemporaryDir> m_dir;
    ComposerLocalFiles m_files;

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        // A short write counts as a failure too, and ends the whole run, since the tests after it
        // would be checking the wrong bytes. The file is closed when it goes out of scope, so the
        // content is complete before the path is used.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write the test file");
        }
        return path;
    }

    // Builds a service on the current test's session. Called without options it has neither a
    // reply thread nor a topic, which is the private message case of refererNamesTheScreen.
    std::unique_ptr<Upload> service(Upload::Options options = {})
    {
        return std::make_unique<Upload>(m_signedIn->session(), m_forum.client(), std::move(options),
                                        m_files);
    }

    // The attachment's new remote address, or the failure's sentence.
    QString outcome(Upload& upload, const ComposerAttachment& attachment)
    {
        // Folds success and refusal into one string, so a table needs a single expected column.
        // Only the service's own exception is caught; any other kind, such as a transport failure,
        // goes through to the caller.
        try {
            return runTask(upload.uploadImage(attachment)).remoteUrl.value_or(QString());
        } catch (const ComposerImageUploadException& error) {
            return error.message();
        }
    }

    QList<FakeHttpRequest> uploads() const
    {
        return m_forum.server().findRequests(QStringLiteral("bbs.vizu.test"), kUploadPath);
    }

private Q_SLOTS:
    // Runs once for the class. The server stays up, while init renews what the tests change.
    void initTestCase() { QVERIFY(m_forum.start()); }

    // Qt Test calls this before every test function and every data row, so a failure queued or a
    // picture stored by one row is not seen by the next.
    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        FakeSessionRoutes::install(m_forum.server(), m_forum.endpoints());
        m_state = registerFakeComposerRoutes(m_forum.server(), QStringLiteral("vizu.test"));
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void sendsTheFileAsOnePartNamedAfterIt()
    {
        const QString path = writeFile(QStringLiteral("a.png"), kPicture);
        // The topic id is padded on purpose: the referer checked below contains 788 without the
        // spaces.
        const auto upload = service({QStringLiteral(" 788 "), std::nullopt});
        const ComposerAttachment result = runTask(upload->uploadImage(imageAttachment(path)));

        // The fake forum names a picture after the MD5 of what it received, so a matching address
        // shows that the bytes arrived unchanged.
        const QString address =
            QStringLiteral("http://pic.vizu.test/u/") +
            QString::fromLatin1(
                QCryptographicHash::hash(kPicture, QCryptographicHash::Md5).toHex()) +
            QStringLiteral(".png");
        QCOMPARE(result.remoteUrl, address);
        QCOMPARE(result.uploadState, ComposerUploadState::uploaded);
        QCOMPARE(result.progress, 1.0);
        // The signed address and the old error are removed, while the local path and the label
        // must come through untouched.
        QCOMPARE(result.signedRemoteUrl, std::nullopt);
        QCOMPARE(result.errorMessage, std::nullopt);
        QCOMPARE(result.localPath, path);
        QCOMPARE(result.label, QStringLiteral("图片 1"));

        QCOMPARE(uploads().size(), 1);
        const FakeHttpRequest request = uploads().first();
        const QByteArray type = request.header("content-type");
        QVERIFY(type.startsWith("multipart/form-data; boundary=----PelorandBoundary"));
        // The boundary differs between uploads, so it is read back from the header: everything
        // after the first equals sign, leading dashes included. The expected body is then built
        // around it.
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        // Each delimiter is the boundary with two more dashes in front, and the closing one has
        // two behind it as well. The comparison covers the whole body, so an additional part or a
        // missing line break fails it.
        QCOMPARE(request.body,
                 "--" + boundary +
                     "\r\nContent-Disposition: form-data; name=\"a.png\"; filename=\"a.png\"\r\n"
                     "Content-Type: image/png\r\n\r\n" +
                     kPicture + "\r\n--" + boundary + "--\r\n");
        QCOMPARE(request.header("referer"), QByteArray("http://bbs.vizu.test/newpost/788"));
        QCOMPARE(request.header("origin"), QByteArray("http://bbs.vizu.test"));
        // The token sent must be the value the fake session routes hand out as a cookie.
        QCOMPARE(request.header("x-csrf-token"), FakeSessionRoutes::csrfCookieValue);
        // The token came from one enrichment, which was kept as the login.
        QVERIFY(m_signedIn->session().cookieJar().containsCookieNamed(QStringLiteral("csrfToken")));
    }

    void escapesThePartName_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("partName");
        // A quote or a backslash gets a backslash before it, since either one would otherwise
        // change where the quoted name ends.
        QTest::newRow("double quote") << QStringLiteral("a\"b.png") << QByteArray("a\\\"b.png");
        QTest::newRow("backslash") << QStringLiteral("a\\b.png") << QByteArray("a\\\\b.png");
        // Carriage return and line feed each become an underscore, hence two of them. Left alone,
        // they would end the header line and the rest of the name would be read as a header of its
        // own.
        QTest::newRow("line break")
            << QStringLiteral("a\r\nContent-Type: x.png") << QByteArray("a__Content-Type: x.png");
        QTest::newRow("delete and tab") << QStringLiteral("a\x7f\tb.png") << QByteArray("a__b.png");
        // Characters outside ASCII are not escaped; they go out as their UTF-8 bytes.
        QTest::newRow("Chinese") << QStringLiteral("图.png") << QStringLiteral("图.png").toUtf8();
    }

    void escapesThePartName()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, partName);
        // The name is passed twice, as the field's name and as the file's name, and both have to
        // be escaped alike. The head ends with the blank line after which the picture's bytes
        // follow.
        QCOMPARE(Upload::multipartFrame("B", fileName, fileName, "image/png").head,
                 QByteArray("--B\r\nContent-Disposition: form-data; name=\"" + partName +
                            "\"; filename=\"" + partName +
                            "\"\r\nContent-Type: image/png\r\n\r\n"));
    }

    void escapedNameReachesTheForum()
    {
        const QString path = writeFile(QStringLiteral("a\"b\r\n.png"), kPicture);
        const auto upload = service();
        // Only success gives an address; a refusal would give a sentence and fail this check. The
        // stored name then proves that the escaping happens on the real path and not just in the
        // static helper.
        QVERIFY(outcome(*upload, imageAttachment(path)).startsWith(QLatin1String("http://pic.")));
        QCOMPARE(m_state->pictures.size(), 1);
        QCOMPARE(m_state->pictures.first().partName, QByteArray("a\\\"b__.png"));
    }

    void contentTypeFollowsTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        // Upper case and a trailing space make no difference: "A.JPEG " is still image/jpeg.
        QTest::newRow("JPEG upper case") << QStringLiteral("A.JPEG ") << QByteArray("image/jpeg");
        QTest::newRow("jpg") << QStringLiteral("a.jpg") << QByteArray("image/jpeg");
        QTest::newRow("gif") << QStringLiteral("a.gif") << QByteArray("image/gif");
        QTest::newRow("webp") << QStringLiteral("a.webp") << QByteArray("image/webp");
        QTest::newRow("bmp") << QStringLiteral("a.bmp") << QByteArray("image/bmp");
        // An extension the service does not list, or none at all, is sent as image/png rather than
        // refused.
        QTest::newRow("tiff") << QStringLiteral("a.tiff") << QByteArray("image/png");
        QTest::newRow("no extension") << QStringLiteral("picture") << QByteArray("image/png");
    }

    void contentTypeFollowsTheName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        QCOMPARE(Upload::contentTypeFor(name), type);
    }

    void refererNamesTheScreen_data()
    {
        QTest::addColumn<QString>("replyThreadId");
        QTest::addColumn<QString>("topicId");
        // An error sentence, or the referer.
        QTest::addColumn<QString>("expected");
        // An empty cell means that the option is not set; the test then leaves the optional
        // without a value.
        const QString none;
        // The reply address contains 788 although this row sets no topic, and the reply id is
        // trimmed before it is put in.
        QTest::newRow("reply sheet")
            << QStringLiteral(" 123 ") << none
            << QStringLiteral("http://bbs.vizu.test/reply/788/123?quoteId=");
        QTest::newRow("thread composer")
            << none << QStringLiteral("788") << QStringLiteral("http://bbs.vizu.test/newpost/788");
        QTest::newRow("private message") << none << none << QStringLiteral("http://bbs.vizu.test/");
        // The two options treat a bad id differently. A reply thread id that is not digits stops
        // the upload with a sentence, while a bad topic id is dropped and the referer falls back
        // to the forum's root, as for a private message.
        QTest::newRow("reply id not digits") << QStringLiteral("12/../x") << none
                                             << QStringLiteral("当前回复缺少 tid，暂时无法发送。");
        QTest::newRow("topic id not digits")
            << none << QStringLiteral("7?x=1") << QStringLiteral("http://bbs.vizu.test/");
    }

    void refererNamesTheScreen()
    {
        QFETCH(QString, replyThreadId);
        QFETCH(QString, topicId);
        QFETCH(QString, expected);
        Upload::Options options;
        if (!replyThreadId.isEmpty()) {
            options.replyThreadId = replyThreadId;
        }
        if (!topicId.isEmpty()) {
            options.createThreadTopicId = topicId;
        }
        const auto upload = service(options);
        QString referer;
        try {
            referer = upload->uploadReferer().toString();
        } catch (const ComposerImageUploadException& error) {
            referer = error.message();
        }
        QCOMPARE(referer, expected);
        // Only the reply sheet row passes this point. The others either set no reply thread or
        // have ended in an error sentence, which does not start with http.
        if (replyThreadId.isEmpty() || !referer.startsWith(QLatin1String("http"))) {
            return;
        }
        // The same referer reaches the forum.
        QVERIFY(!outcome(*upload, imageAttachment(writeFile(QStringLiteral("r.png"), kPicture)))
                     .isEmpty());
        // The upload computes its referer by itself, so this ties the helper's result to the
        // header that is really sent.
        QCOMPARE(uploads().first().header("referer"), expected.toUtf8());
    }

    void readsTheAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        const QString format = QStringLiteral("图片上传返回结果格式不正确。");
        QTest::newRow("first of two, trimmed")
            << 200 << QStringLiteral("[\" http://pic/a.png \",\"http://pic/b.png\"]")
            << QStringLiteral("http://pic/a.png");
        // An address starting with two slashes is completed with https, after the blank before it
        // has been trimmed.
        QTest::newRow("address without a scheme reads as https")
            << 200 << QStringLiteral("[\" //pic.vizu.test/u/a.png\"]")
            << QStringLiteral("https://pic.vizu.test/u/a.png");
        QTest::newRow("empty list")
            << 200 << QStringLiteral("[]") << QStringLiteral("图片上传未返回可用地址。");
        // The first entry decides. When it is blank the upload fails, even though a usable address
        // follows it.
        QTest::newRow("blank first, usable second")
            << 200 << QStringLiteral("[\" \",\"http://pic/b.png\"]")
            << QStringLiteral("图片上传返回了空地址。");
        QTest::newRow("object") << 200 << QStringLiteral("{\"url\":\"x\"}") << format;
        // One entry that is not a string spoils the whole list, although the first one would have
        // done.
        QTest::newRow("number in the list") << 200 << QStringLiteral("[\"http://a\",1]") << format;
        QTest::newRow("HTML page") << 200 << QStringLiteral("<html>502</html>") << format;
        // Twenty thousand opening brackets must end in the ordinary format error, not in a crash
        // or an endless parse.
        QTest::newRow("deep JSON") << 200 << QString::fromLatin1(QByteArray(20'000, '[')) << format;
        // The body would give a valid address, so the failure shows that the status is looked at
        // first.
        QTest::newRow("413, body not read")
            << 413 << QStringLiteral("[\"http://a\"]") << QStringLiteral("图片上传失败（413）。");
    }

    void readsTheAnswer()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QString result;
        try {
            // Called on the class with a hand-made response, so neither a server nor a session
            // takes part.
            result = Upload::readAnswer({status, body});
        } catch (const ComposerImageUploadException& error) {
            result = error.message();
        }
        QCOMPARE(result, expected);
    }

    void refusesBeforeSending_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("expected");
        // a.png exists with content, so this row can only be refused for its type, which is set to
        // video below.
        QTest::newRow("not a picture") << QStringLiteral("file:a.png") << true
                                       << QStringLiteral("当前附件不是图片，无法上传。");
        QTest::newRow("no path") << QStringLiteral(" ") << false
                                 << QStringLiteral("当前图片缺少本地路径，无法上传。");
        QTest::newRow("missing file") << QStringLiteral("file:missing.png") << false
                                      << QStringLiteral("当前图片文件不存在，无法上传。");
        QTest::newRow("empty file") << QStringLiteral("file:empty.png") << false
                                    << QStringLiteral("当前图片文件为空，无法上传。");
        // Network paths are answered with the missing-file sentence, the same one as for a local
        // file that is not there.
        QTest::newRow("UNC path from content") << QStringLiteral("\\\\host\\share\\a.png") << false
                                               << QStringLiteral("当前图片文件不存在，无法上传。");
        QTest::newRow("host-named file URL") << QStringLiteral("file://host/share/a.png") << false
                                             << QStringLiteral("当前图片文件不存在，无法上传。");
    }

    void refusesBeforeSending()
    {
        QFETCH(QString, source);
        QFETCH(bool, video);
        QFETCH(QString, expected);
        writeFile(QStringLiteral("empty.png"), {});
        writeFile(QStringLiteral("a.png"), kPicture);
        if (source.startsWith(QLatin1String("file:")) &&
            !source.startsWith(QLatin1String("file://"))) {
            source = m_dir->filePath(source.mid(5));
        }
        ComposerAttachment attachment = imageAttachment(source);
        if (video) {
            attachment.type = ComposerAttachmentType::video;
        }
        const auto upload = service();
        QCOMPARE(outcome(*upload, attachment), expected);
        // The list covers every request and not just uploads, so a refusal must come even before
        // the service asks for a token.
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void remoteAddressSendsNothing()
    {
        const auto upload = service();
        // A picture that already has a remote address needs no local path. The address is trimmed,
        // the result is marked as uploaded in full, and the leftover signed address is dropped.
        const ComposerAttachment result = runTask(upload->uploadImage(
            imageAttachment(std::nullopt, QStringLiteral("  https://pic.vizu.test/u/x.png "))));
        QCOMPARE(result.remoteUrl, QStringLiteral("https://pic.vizu.test/u/x.png"));
        QCOMPARE(result.uploadState, ComposerUploadState::uploaded);
        QCOMPARE(result.progress, 1.0);
        QCOMPARE(result.signedRemoteUrl, std::nullopt);
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void answersOfTheForum_data()
    {
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("413") << FakeHttpResponse::text("too large", 413)
                             << QStringLiteral("图片上传失败（413）。");
        QTest::newRow("not JSON") << FakeHttpResponse::html("<p>ok</p>")
                                  << QStringLiteral("图片上传返回结果格式不正确。");
    }

    void answersOfTheForum()
    {
        QFETCH(FakeHttpResponse, answer);
        QFETCH(QString, expected);
        // The prepared answer is meant for the upload route, so the request itself is made as
        // usual and what is tested is how its result is reported.
        m_state->failNext(FakeComposerState::upload, answer);
        const auto upload = service();
        QCOMPARE(outcome(*upload, imageAttachment(writeFile(QStringLiteral("a.png"), kPicture))),
                 expected);
    }

    void stalledAnswerEndsByTheTransferTimeOut()
    {
        m_state->failNext(FakeComposerState::upload, FakeHttpResponse::stall());
        // The limit is shortened because the fake server never finishes its answer and the test
        // would otherwise wait for the usual one.
        m_forum.client().setTransferTimeoutMs(FakeForumFixture::stalledAnswerTimeoutMs);
        const auto upload = service();
        // A time-out keeps its transport exception type and is not turned into an upload sentence,
        // so callers of uploadImage have two kinds of failure to handle.
        QVERIFY_THROWS_EXCEPTION(HttpTransportException,
                                 runTask(upload->uploadImage(imageAttachment(
                                     writeFile(QStringLiteral("a.png"), kPicture)))));
    }

    void standByServiceFails()
    {
        // Used where no upload service has been set up. It fails with a fixed sentence instead of
        // returning the attachment, so the picture cannot pass for uploaded; reaching QFAIL means
        // that it returned.
        NoopComposerImageUploadService noop;
        try {
            runTask(noop.uploadImage(imageAttachment(QStringLiteral("/a.png"))));
            QFAIL("uploaded");
        } catch (const ComposerImageUploadException& error) {
            QCOMPARE(error.message(), QStringLiteral("图片上传服务未配置。"));
        }
    }
};

// Nothing here shows a window, so the application object is created without a GUI, though still
// with the event loop that the network needs.
QTEST_GUILESS_MAIN(TestComposerImageUploadService)
#include "test_composer_image_upload_service.moc"
