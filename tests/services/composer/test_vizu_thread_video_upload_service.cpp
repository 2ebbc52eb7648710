/*
 * Runs the thread video upload against a fake forum, upload host and storage bucket, and checks
 * both the resulting attachment and the requests sent. A full upload hashes the file, reads the
 * configuration, asks for credentials with a signed query, puts the file into the bucket, asks for
 * the upload status and has the forum sign the final address. The other tests cut this road short
 * or bend it: a file already held, a stale signature, an empty status, a refused or stalled put,
 * bad input. init() builds the shared state anew for each test, and upload() and failureOf() run
 * one attachment through a new service.
 */
#include "network/http_response.h"
#include "platform/composer_local_files.h"
#include "platform/in_memory_secure_store.h"
#include "services/composer/video_upload_config_service.h"
#include "services/composer/video_upload_signing.h"
#include "services/composer/vizu_thread_video_upload_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_session_routes.h"
#include "support/fake_video_upload_routes.h"
#include "support/manual_clock.h"
#include "support/scripted_video_picker.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
namespace signing = videoUploadSigning;

namespace {

const QString kCredentialsPath = u"/kaleido/hss/app/file/credentials"_s;
const QString kStatusPath = u"/kaleido/hss/uploadStatus"_s;
const QString kAuthPath = u"/pcmapi/pc/bbs/v1/video/auth"_s;
// Zero bytes and a final 0xff would expose any step that treats the file as text;
// QByteArrayLiteral takes its length from the literal, so the zeros do not end it. The literal is
// split before ftyp because the f is a hexadecimal digit and would otherwise be read as part of
// the preceding escape.
const QByteArray kVideo = QByteArrayLiteral("\x00\x00\x00\x18"
                                            "ftypmp42-fake-video-bytes\xff");

// Lowercase hexadecimal. The same digest is sent as fileHash and names the object in the bucket.
QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Starts as uploading with a progress of 0.18, so a finished upload has visibly changed both.
// Without a local path the service has to use an existing remote address or ask the picker.
ComposerAttachment videoAttachment(const std::optional<QString>& localPath)
{
    ComposerAttachment attachment;
    attachment.id = u"video-attachment-1-1"_s;
    attachment.type = ComposerAttachmentType::video;
    attachment.uploadState = ComposerUploadState::uploading;
    attachment.label = u"视频"_s;
    attachment.localPath = localPath;
    attachment.progress = 0.18;
    return attachment;
}

} // namespace

class TestVizuThreadVideoUploadService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<FakeVideoUploadState> m_state;
    // Lent to each uploader by reference. Tests also call it directly, to fill the cache before an
    // upload or to see what the upload left in it.
    std::unique_ptr<VideoUploadConfigService> m_configs;
    std::shared_ptr<ScriptedVideoPicker> m_picker;
    // Deletes its directory when replaced, so files from one test are gone in the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    ManualClock m_clock;
    ComposerLocalFiles m_files;

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            // QVERIFY returns without a value and cannot be used in a function that returns a
            // string, so a failed write ends the program instead.
            qFatal("cannot write the test file");
        }
        // The file is closed by its destructor on return, so its bytes are written out before the
        // upload opens it.
        return path;
    }

    std::unique_ptr<VizuThreadVideoUploadService> service()
    {
        return std::make_unique<VizuThreadVideoUploadService>(
            m_signedIn->session(), m_forum.client(), *m_configs, m_picker, &m_clock, &m_files);
    }

    ComposerAttachment upload(const ComposerAttachment& attachment)
    {
        const auto uploader = service();
        // The uploader is a named local because it has to outlive the task that runs on it.
        return runTask(uploader->uploadVideo(attachment));
    }

    // The upload's own failure sentence, or empty when it succeeded.
    QString failureOf(const ComposerAttachment& attachment)
    {
        try {
            upload(attachment);
        } catch (const ThreadVideoUploadException& error) {
            // Only the upload's own exception becomes a sentence. Others, such as an HTTP
            // time-out, pass through and fail the test.
            return error.message();
        }
        return {};
    }

    // Callers leave out the path to get everything that reached a host, for example to show that
    // nothing was sent to the bucket.
    QList<FakeHttpRequest> requests(const QString& host, const QString& path = {}) const
    {
        return m_forum.server().findRequests(host, path);
    }

    // The key is made from the configured path, the digest of the content and the extension. The
    // local file name has no part in it beyond the extension.
    QString objectKeyFor(const QByteArray& bytes, const QString& extension = u"mp4"_s) const
    {
        return u"bbs/video/"_s + md5Of(bytes) + u"."_s + extension;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        FakeSessionRoutes::install(m_forum.server(), m_forum.endpoints());
        m_state = registerFakeVideoUploadRoutes(m_forum.server(), m_forum.endpoints());
        m_clock.setNow(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
        // Has its own empty secure store, so the first upload of a test has to read the
        // configuration from the forum.
        m_configs = std::make_unique<VideoUploadConfigService>(
            m_forum.client(), [] { return std::chrono::hours(72); },
            std::make_shared<InMemorySecureStore>(), &m_clock);
        m_picker = std::make_shared<ScriptedVideoPicker>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Qt Test calls this after a failed test too, so requests still open at that point are ended
    // before the next test sets up.
    void cleanup() { FakeForumFixture::endRequests(m_forum.client()); }

    // Timestamps one millisecond apart give unrelated signatures. The first one contains both -
    // and _, which shows the URL-safe Base64 alphabet; the object signature further down contains
    // a + and uses the standard one.
    void signsTheCredentialsRequest_data()
    {
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("signature");
        QTest::newRow("…001") << u"1700000000001"_s << u"SoTjFEqD3-pkggWCcgzAifQV_zc="_s;
        QTest::newRow("…000") << u"1700000000000"_s << u"K4d5NiNbhQeklkuqyQbqy7o9yoo="_s;
    }

    void signsTheCredentialsRequest()
    {
        QFETCH(QString, timestamp);
        QFETCH(QString, signature);
        // By position: action, appId, extension, fileHash, module, path, timestamp, the same
        // alphabetical order as in the query below.
        const signing::CredentialsParameters parameters{
            u"upload"_s, u"bbs"_s,       u"mp4"_s, u"5eb63bbbe01eeed093cb22bb8f5acdc3"_s,
            u"video"_s,  u"bbs/video"_s, timestamp};
        // Ties the literal digest in the parameters to a known input and checks the helper that
        // the other tests rely on.
        QCOMPARE(md5Of("hello world"), u"5eb63bbbe01eeed093cb22bb8f5acdc3"_s);
        QCOMPARE(signing::credentialsSignature(u"test-sk-123"_s, parameters), signature);
        // The signature comes last in the query. Its closing = is the one character that needs
        // escaping, so it is chopped off and %3D is put in its place. The slash in bbs/video
        // becomes %2F in the query as well.
        QCOMPARE(signing::credentialsQuery(u"test-sk-123"_s, parameters),
                 "action=upload&appId=bbs&extension=mp4&fileHash=5eb63bbbe01eeed093cb22bb8f5acdc3"
                 "&module=video&path=bbs%2Fvideo&timestamp=" +
                     timestamp.toLatin1() + "&hss_sign=" + signature.chopped(1).toLatin1() + "%3D");
    }

    void signsTheObjectPut()
    {
        // The date is part of the signed text and is also sent as the Date header, so both have to
        // be the same string. It is in GMT whatever the local time zone.
        const QString date = signing::httpDate(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
        QCOMPARE(date, u"Tue, 14 Nov 2023 22:13:20 GMT"_s);
        // The empty line after PUT is the place of a content digest, which is left blank. The
        // bucket is part of the signed resource although the request itself names it in the host.
        const QString text = signing::objectPutStringToSign(u"video/mp4"_s, date, u"sts-token"_s,
                                                            u"bkt"_s, u"bbs/video/abc.mp4"_s);
        QCOMPARE(text, u"PUT\n\nvideo/mp4\nTue, 14 Nov 2023 22:13:20 GMT\n"
                       "x-oss-security-token:sts-token\n/bkt/bbs/video/abc.mp4"_s);
        QCOMPARE(signing::objectPutSignature(u"oss-secret"_s, text),
                 u"WD9lmU6JtGG7uRDZpNp9zYcF4+Y="_s);
    }

    void encodesQueryComponents()
    {
        // A space becomes + and a real + becomes %2B, so the two stay apart when decoded. The last
        // character turns into its three UTF-8 bytes.
        QCOMPARE(signing::encodeQueryComponent(u"a-z_0.9~ b/&=+中"_s),
                 QByteArray("a-z_0.9~+b%2F%26%3D%2B%E4%B8%AD"));
        // In a path the slashes stay and a space is %20. Escaping ? and # keeps the rest of the
        // key from turning into a query or a fragment, and the dot segments are passed on
        // unresolved.
        QCOMPARE(signing::objectKeyPath(u"bbs/a b?#/../x.mp4"_s),
                 QByteArray("/bbs/a%20b%3F%23/../x.mp4"));
    }

    void uploadsAlongTheWholeRoad()
    {
        const QString path = writeFile(u"clip.mp4"_s, kVideo);
        const ComposerAttachment result = upload(videoAttachment(path));

        const QString key = objectKeyFor(kVideo);
        const QString remote = u"http://vod.vizu.test/"_s + key;
        QCOMPARE(result.remoteUrl, remote);
        QCOMPARE(result.signedRemoteUrl, remote + u"?auth_key=1700000000-0-0-fake"_s);
        QCOMPARE(result.uploadState, ComposerUploadState::uploaded);
        QCOMPARE(result.progress, 1.0);
        QCOMPARE(result.localPath, path);
        // Compares the bytes that arrived in the bucket, zero bytes included.
        QCOMPARE(m_state->objects.value(key), kVideo);
        QCOMPARE(m_state->contentTypes.value(key), QByteArray("video/mp4"));

        const auto credentials = requests(u"upload.vizu.test"_s, kCredentialsPath);
        QCOMPARE(credentials.size(), 1);
        QCOMPARE(credentials.first().queryValue(u"fileHash"_s), md5Of(kVideo));
        QCOMPARE(credentials.first().header("accept"), "application/json, text/plain, */*");
        const auto put = requests(m_state->bucketHost);
        QCOMPARE(put.size(), 1);
        // The storage host is not the forum, so the session cookie must not travel with the file.
        QVERIFY(!put.first().hasHeader("cookie"));
        // The clock's 1'700'000'000'000 ms in HTTP form, which shows that the date comes from the
        // injected clock and not from the system.
        QCOMPARE(put.first().header("date"), "Tue, 14 Nov 2023 22:13:20 GMT");
        QCOMPARE(requests(u"upload.vizu.test"_s, kStatusPath).size(), 1);
        QCOMPARE(requests(u"bbs.vizu.test"_s, kAuthPath).size(), 1);
    }

    void refreshesOnceForAStaleSignature()
    {
        const QString path = writeFile(u"clip.mp4"_s, kVideo);
        // Caches the old key before the server rotates to a new one, so the first credentials
        // request is signed with a key that no longer holds.
        runTask(m_configs->getConfig());
        m_state->sk = u"rotated-sk"_s;
        const ComposerAttachment result = upload(videoAttachment(path));
        QCOMPARE(result.remoteUrl, u"http://vod.vizu.test/"_s + objectKeyFor(kVideo));
        // One refused request and one retry after the refresh. The page is likewise read twice,
        // once by the getConfig() call above and once by the refresh.
        QCOMPARE(requests(u"upload.vizu.test"_s, kCredentialsPath).size(), 2);
        QCOMPARE(requests(u"bbs.vizu.test"_s, u"/newpost/788"_s).size(), 2);
        QCOMPARE(m_configs->cachedConfig()->sk, u"rotated-sk"_s);
    }

    void failsOnASecondStaleSignature()
    {
        const QString path = writeFile(u"clip.mp4"_s, kVideo);
        // Both the first attempt and its retry get code 481. The count below stays at two, so a
        // second refusal ends the upload instead of starting another refresh, and no file is sent.
        m_forum.server().queueResponses("GET", u"upload.vizu.test"_s, kCredentialsPath,
                                        FakeHttpResponse::json("{\"code\":\"481\"}"), 2);
        QCOMPARE(failureOf(videoAttachment(path)), u"视频上传签名失效。"_s);
        QCOMPARE(requests(u"upload.vizu.test"_s, kCredentialsPath).size(), 2);
        QVERIFY(requests(m_state->bucketHost).isEmpty());
    }

    void aHeldFileSkipsThePut()
    {
        const QString path = writeFile(u"clip.mp4"_s, kVideo);
        // The server already has a file with this digest, so its first credentials answer is
        // enough: there is nothing to put and no status to ask for.
        m_state->holdFile(md5Of(kVideo), kVideo);
        const ComposerAttachment result = upload(videoAttachment(path));
        // The address is taken from the fake's own table, because a held file keeps the key it was
        // stored under.
        QCOMPARE(result.remoteUrl,
                 m_state->videoAddress(m_state->objectKeyByHash.value(md5Of(kVideo))));
        QVERIFY(requests(m_state->bucketHost).isEmpty());
        QVERIFY(requests(u"upload.vizu.test"_s, kStatusPath).isEmpty());
    }

    // Where the address comes from when the status names none, in order of preference: the file
    // address in a second credentials answer, the host of the configured channel, the bucket's own
    // host. Each row takes away the sources before the one it expects.
    void choosesTheAddressAfterAnEmptyStatus_data()
    {
        QTest::addColumn<bool>("answersFileSrc");
        QTest::addColumn<QString>("channelHost");
        QTest::addColumn<QString>("remotePrefix");
        QTest::newRow("second credentials name the file")
            << true << QString() << u"http://vod.vizu.test/"_s;
        QTest::newRow("the channel's host")
            << false << u"cdn-video.vizu.test"_s << u"http://cdn-video.vizu.test/"_s;
        QTest::newRow("no channel host: the bucket")
            << false << QString() << u"http://pelorand-video.cn-test.oss.vizu.test/"_s;
    }

    void choosesTheAddressAfterAnEmptyStatus()
    {
        QFETCH(bool, answersFileSrc);
        QFETCH(QString, channelHost);
        QFETCH(QString, remotePrefix);
        const QString path = writeFile(u"clip.mp4"_s, kVideo);
        m_state->emptyStatusAnswer = true;
        m_state->neverAnswerFileSrc = !answersFileSrc;
        // An empty column leaves the channel without a host of its own instead of giving it an
        // empty one.
        if (!channelHost.isEmpty()) {
            m_state->channelHost = channelHost;
        }
        const ComposerAttachment result = upload(videoAttachment(path));
        QCOMPARE(result.remoteUrl, remotePrefix + objectKeyFor(kVideo));
        // The second request is the one made after the empty status, in the hope that the server
        // now names the file.
        QCOMPARE(requests(u"upload.vizu.test"_s, kCredentialsPath).size(), 2);
    }

    // The extension is lowercased, so clip.MOV gives mov and video/quicktime. A name without a
    // dot, or with nothing after it, falls back to mp4.
    void namesTheExtensionAndType_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("clip.MOV") << u"clip.MOV"_s << u"mov"_s << QByteArray("video/quicktime");
        QTest::newRow("no dot") << u"video"_s << u"mp4"_s << QByteArray("video/mp4");
        QTest::newRow("ends in a dot") << u"a."_s << u"mp4"_s << QByteArray("video/mp4");
        QTest::newRow("webm") << u"b.webm"_s << u"webm"_s << QByteArray("video/webm");
    }

    void namesTheExtensionAndType()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, extension);
        QFETCH(QByteArray, contentType);
        const QString path = writeFile(fileName, kVideo);
        upload(videoAttachment(path));
        // The extension is checked in the credentials request and the type in the put, since each
        // travels in only one of them.
        QCOMPARE(
            requests(u"upload.vizu.test"_s, kCredentialsPath).first().queryValue(u"extension"_s),
            extension);
        QCOMPARE(requests(m_state->bucketHost).first().header("content-type"), contentType);
    }

    void anUploadedVideoIsNotSentAgain_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("signedBefore");
        QTest::addColumn<QString>("signedAfter");
        QTest::addColumn<int>("authRequests");
        // The address is trimmed, and since it already carries an auth_key it serves as the signed
        // address too, without a request.
        QTest::newRow("an auth_key in the address")
            << u" http://vod.vizu.test/x.mp4?auth_key=abc "_s << QString()
            << u"http://vod.vizu.test/x.mp4?auth_key=abc"_s << 0;
        // An earlier signed address is kept as long as it belongs to the same remote address.
        QTest::newRow("signed for the same address")
            << u"http://vod.vizu.test/x.mp4"_s << u"http://vod.vizu.test/x.mp4?auth_key=old"_s
            << u"http://vod.vizu.test/x.mp4?auth_key=old"_s << 0;
        QTest::newRow("asks the forum")
            << u"http://vod.vizu.test/x.mp4"_s << QString()
            << u"http://vod.vizu.test/x.mp4?auth_key=1700000000-0-0-fake"_s << 1;
    }

    void anUploadedVideoIsNotSentAgain()
    {
        QFETCH(QString, remote);
        QFETCH(QString, signedBefore);
        QFETCH(QString, signedAfter);
        QFETCH(int, authRequests);
        // No local path and no scripted pick: the remote address alone has to be enough.
        ComposerAttachment attachment = videoAttachment(std::nullopt);
        attachment.remoteUrl = remote;
        if (!signedBefore.isEmpty()) {
            attachment.signedRemoteUrl = signedBefore;
        }
        const ComposerAttachment result = upload(attachment);
        QCOMPARE(result.signedRemoteUrl, signedAfter);
        QCOMPARE(result.uploadState, ComposerUploadState::uploaded);
        QCOMPARE(requests(u"bbs.vizu.test"_s, kAuthPath).size(), authRequests);
        // Counts the whole log, so a configuration reading or a credentials request would fail the
        // test as well.
        QCOMPARE(m_forum.server().requests().size(), authRequests);
    }

    // Bucket and region become labels of the storage host name. A slash would end the host early,
    // a colon would start a port and an @ would turn what precedes it into user information, so
    // the file would go to a different place than intended.
    void refusesCredentialsThatLeadElsewhere_data()
    {
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("region");
        QTest::newRow("bucket with a path") << u"evil.example/x"_s << u"cn-test"_s;
        QTest::newRow("bucket with a port") << u"bkt:8080"_s << u"cn-test"_s;
        QTest::newRow("region with a user") << u"bkt"_s << u"me@evil"_s;
    }

    void refusesCredentialsThatLeadElsewhere()
    {
        QFETCH(QString, bucket);
        QFETCH(QString, region);
        m_state->bucket = bucket;
        m_state->region = region;
        const QString path = writeFile(u"clip.mp4"_s, kVideo);
        QCOMPARE(failureOf(videoAttachment(path)), u"视频上传凭证返回格式不正确。"_s);
        QVERIFY(requests(m_state->bucketHost).isEmpty());
    }

    void aRefusedPutShowsOnlyItsCode()
    {
        const QString path = writeFile(u"clip.mp4"_s, kVideo);
        // The answer repeats the security token and the access key id. Neither may show up in the
        // message or in the log, only the text of the Code element.
        const QByteArray body = "<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code>"
                                "<StringToSign>x-oss-security-token:fake-sts-token</StringToSign>"
                                "<OSSAccessKeyId>fake-access-key</OSSAccessKeyId></Error>";
        m_state->failNext(FakeVideoUploadState::objectPut,
                          FakeHttpResponse::bytes(body, "application/xml", 403));
        // Has to come before the upload. The whole text must match, and the test fails if the
        // warning never appears, so this also pins what is logged.
        QTest::ignoreMessage(QtWarningMsg,
                             "Failed to put the video into object storage: status 403 code "
                             "AccessDenied");
        QCOMPARE(failureOf(videoAttachment(path)), u"视频文件上传失败（403）：AccessDenied"_s);
    }

    void failsBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<QString>("message");
        // The file is a valid one, so the attachment's type is the only reason to refuse it.
        QTest::newRow("an image") << u"a.mp4"_s << kVideo << false
                                  << u"当前附件不是视频，无法上传。"_s;
        QTest::newRow("an empty file")
            << u"a.mp4"_s << QByteArray() << true << u"当前视频文件为空，无法上传。"_s;
        QTest::newRow("a missing file")
            << QString() << QByteArray() << true << u"当前视频文件不存在，无法上传。"_s;
    }

    void failsBeforeAnyRequest()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isVideo);
        QFETCH(QString, message);
        // An empty name in the row means that no file is written and the path leads nowhere.
        const QString path =
            fileName.isEmpty() ? m_dir->filePath(u"gone.mp4"_s) : writeFile(fileName, bytes);
        ComposerAttachment attachment = videoAttachment(path);
        if (!isVideo) {
            attachment.type = ComposerAttachmentType::image;
        }
        QCOMPARE(failureOf(attachment), message);
        // Not even the configuration is read for an attachment that cannot be uploaded.
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void refusesAUncPathFromContent()
    {
        // Opening a share path would make Windows contact the named host. The path is refused with
        // the same sentence as a missing file.
        QCOMPARE(failureOf(videoAttachment(u"\\\\host\\share\\clip.mp4"_s)),
                 u"当前视频文件不存在，无法上传。"_s);
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void picksWhenThereIsNoPath()
    {
        const QString path = writeFile(u"picked.mp4"_s, kVideo);
        // Used up in order, one per upload: the first call gets a file, the second gets nothing,
        // which stands for a cancelled dialog.
        m_picker->picks = {
            PickedComposerVideo{path, u" picked.mp4 "_s, 99, std::chrono::seconds(4)},
            std::nullopt};
        const ComposerAttachment result = upload(videoAttachment(std::nullopt));
        QCOMPARE(result.label, u"picked.mp4"_s);
        QCOMPARE(result.localPath, path);
        // The size is taken from the pick: 99, although the file on disk has 30 bytes. The label
        // loses its surrounding blanks, and the 4 seconds arrive as 4000 milliseconds.
        QCOMPARE(result.bytes, 99);
        QCOMPARE(result.duration, std::chrono::milliseconds(4000));

        QCOMPARE(failureOf(videoAttachment(std::nullopt)), u"已取消选择视频。"_s);
    }

    // A picked file whose length cannot be read is refused before it is read or sent, not sent
    // with the attachment's placeholder length.
    void refusesAPickWithoutADuration_data()
    {
        // In milliseconds; below 0 for none.
        QTest::addColumn<int>("durationMs");
        QTest::newRow("unreadable") << -1;
        QTest::newRow("zero") << 0;
    }
    void refusesAPickWithoutADuration()
    {
        QFETCH(int, durationMs);
        // -1 becomes no duration at all and 0 becomes a real duration of zero. Both have to be
        // refused in the same way.
        const std::optional<std::chrono::milliseconds> duration =
            durationMs < 0 ? std::nullopt : std::optional(std::chrono::milliseconds(durationMs));
        const QString path = writeFile(u"not-a-video.mp4"_s, kVideo);
        m_picker->picks = {PickedComposerVideo{path, u"not-a-video.mp4"_s, 99, duration}};
        ComposerAttachment attachment = videoAttachment(std::nullopt);
        // A plausible length on the attachment itself, which must not stand in for the one the
        // pick lacks.
        attachment.duration = std::chrono::seconds(42);
        QCOMPARE(failureOf(attachment), ThreadVideoUploadService::missingDurationMessage);
        QVERIFY(m_forum.server().requests().isEmpty());
    }

    void aStalledPutEndsWithTheTransferTimeOut()
    {
        const QString path = writeFile(u"clip.mp4"_s, kVideo);
        m_state->failNext(FakeVideoUploadState::objectPut, FakeHttpResponse::stall());
        // Shortens the wait for the stalled answer. The limit is set on the shared client, so it
        // also covers the requests that come before the put.
        m_forum.client().setTransferTimeoutMs(FakeForumFixture::stalledAnswerTimeoutMs);
        const auto uploader = service();
        // The time-out arrives as HttpTimeoutException and is not turned into the upload's own
        // exception, so failureOf() could not catch it here.
        QVERIFY_THROWS_EXCEPTION(HttpTimeoutException,
                                 runTask(uploader->uploadVideo(videoAttachment(path))));
    }
};

QTEST_GUILESS_MAIN(TestVizuThreadVideoUploadService)
#include "test_vizu_thread_video_upload_service.moc"
