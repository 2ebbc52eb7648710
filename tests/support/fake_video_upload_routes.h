#pragma once

#include "fake_http_response.h"
#include "network/forum_endpoints.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class FakeForumServer;

// What the fake forum keeps of the video road: the channel its new-post page declares, the
// temporary credentials it hands out, and the videos put into its object storage.
struct FakeVideoUploadState {
    // Route names for failNext().
    static inline const QString newPostPage = QStringLiteral("newPostPage");
    static inline const QString credentials = QStringLiteral("credentials");
    static inline const QString objectPut = QStringLiteral("objectPut");
    static inline const QString uploadStatus = QStringLiteral("uploadStatus");
    static inline const QString videoAuth = QStringLiteral("videoAuth");

    // The channel of the editor chunk; a test may change the signing value at any time.
    QString appId = QStringLiteral("bbs");
    QString module = QStringLiteral("video");
    QString path = QStringLiteral("bbs/video");
    QString sk = QStringLiteral("test-sk-123");
    QString action = QStringLiteral("upload");
    std::optional<QString> channelHost;

    // The temporary credentials of every upload.
    QString accessKey = QStringLiteral("fake-access-key");
    QString secretKey = QStringLiteral("fake-secret-key");
    QString token = QStringLiteral("fake-sts-token");
    QString bucket = QStringLiteral("pelorand-video");
    QString region = QStringLiteral("cn-test");

    // The upload status answers an empty body instead of the file's address.
    bool emptyStatusAnswer = false;
    // The credentials never name an address for a held file.
    bool neverAnswerFileSrc = false;

    // The hosts: the script CDN, the bucket and where stored videos are served.
    QString cdnHost;
    QString bucketHost;
    QString videoHost;
    QString scheme;

    // Stored videos by object key, and the object key of each held file hash.
    QMap<QString, QByteArray> objects;
    QMap<QString, QString> objectKeyByHash;
    // The content type each object was put with.
    QMap<QString, QByteArray> contentTypes;

    // The next request to the route that passes its checks gets this answer instead.
    void failNext(const QString& route, const FakeHttpResponse& answer)
    {
        failures.insert(route, answer);
    }
    std::optional<FakeHttpResponse> takeFailure(const QString& route)
    {
        if (!failures.contains(route)) {
            return std::nullopt;
        }
        return failures.take(route);
    }
    QMap<QString, FakeHttpResponse> failures;

    // Where a stored object is served.
    QString videoAddress(const QString& objectKey) const;
    // Holds bytes as if uploaded earlier under the hash.
    void holdFile(const QString& fileHash, const QByteArray& bytes);

    // The signature of a credentials request: the sorted parameters signed with sk.
    static QString credentialsSignature(const QString& sk, const QString& action,
                                        const QString& appId, const QString& extension,
                                        const QString& fileHash, const QString& module,
                                        const QString& path, const QString& timestamp);
    // The object storage's header signature of a PUT.
    static QString objectPutSignature(const QString& secretKey, const QString& token,
                                      const QString& contentType, const QString& date,
                                      const QString& bucket, const QString& objectKey);
};

// The video upload road of the fake forum on the hosts of the endpoints:
// - GET <web>/newpost/788 (signed in) with scripts "/_next/static/chunks/pages/newpost/x.js"
//   and "//<cdn>/_next/static/chunks/webpack-y.js"; the route chunk loads chunks 12 and 3, the
//   runtime names 12 "editor", and "editor.abc.js" declares the VIDEO channel ("3.h3.js" only
//   an IMAGE one);
// - GET <signing>/kaleido/hss/app/file/credentials, checking cookie, referer and "hss_sign"
//   against the current signing value ({"code":"481"} on a mismatch);
// - PUT <bucket>.<region>.<object storage>/<key>, checking the header signature and that the
//   body's MD5 is the credentials' file hash (403 with an XML error code otherwise);
// - POST <signing>/kaleido/hss/uploadStatus with {"fileHash": ...};
// - GET <web>/pcmapi/pc/bbs/v1/video/auth, answering the address with an "auth_key";
// - GET <video host>/<key>: the stored bytes, with byte ranges.
std::shared_ptr<FakeVideoUploadState>
registerFakeVideoUploadRoutes(FakeForumServer& server, const ForumEndpoints& endpoints);
