#include "fake_video_upload_routes.h"

#include "fake_forum_server.h"
#include "fake_route_checks.h"
#include "fake_session_routes.h"
#include "fake_video_routes.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

namespace {

const QString kNewPostPath = QStringLiteral("/newpost/788");
const QString kCredentialsPath = QStringLiteral("/kaleido/hss/app/file/credentials");
const QString kUploadStatusPath = QStringLiteral("/kaleido/hss/uploadStatus");
const QString kVideoAuthPath = QStringLiteral("/pcmapi/pc/bbs/v1/video/auth");
const QString kChunkFolder = QStringLiteral("/_next/static/chunks/");

QString newPostPageHtml(const QString& cdnHost)
{
    return QStringLiteral("<!DOCTYPE html><html><head><title>发帖</title>"
                          "<script src=\"/_next/static/chunks/pages/newpost/x.js\"></script>"
                          "<script src=\"//%1/_next/static/chunks/webpack-y.js\"></script>"
                          "</head><body><div id=\"__next\"></div></body></html>")
        .arg(cdnHost);
}

QString routeChunk()
{
    return QStringLiteral("(self.webpackChunk_N_E=self.webpackChunk_N_E||[]).push([[417],{1:"
                          "function(e,t,n){var r=n.e(12).then(n.bind(n,1));n.e(3);"
                          "Promise.all([n.e(12)])}}]);");
}

QString runtimeChunk()
{
    return QStringLiteral("!function(){var e={},t={};r.u=function(e){return\"static/chunks/\"+"
                          "({12:\"editor\"}[e]||e)+\".\"+{3:\"h3\",12:\"abc\"}[e]+\".js\"},"
                          "r.p=\"/_next/\"}();");
}

QString imageOnlyChunk()
{
    return QStringLiteral("(self.webpackChunk_N_E=self.webpackChunk_N_E||[]).push([[3],{9:"
                          "function(e){e.exports={IMAGE:{appId:\"bbs\",module:\"image\","
                          "path:\"bbs/image\",sk:\"image-sk\",action:\"upload\"}}}}]);");
}

QString editorChunk(const FakeVideoUploadState& state)
{
    QString video = QStringLiteral("VIDEO:{appId:\"%1\",module:\"%2\",path:\"%3\",sk:\"%4\","
                                   "action:\"%5\"")
                        .arg(state.appId, state.module, state.path, state.sk, state.action);
    if (state.channelHost) {
        video += QStringLiteral(",host:\"%1\"").arg(*state.channelHost);
    }
    return QStringLiteral("(self.webpackChunk_N_E=self.webpackChunk_N_E||[]).push([[12],{7:"
                          "function(e){e.exports={IMAGE:{appId:\"bbs\",module:\"image\","
                          "path:\"bbs/image\",sk:\"image-sk\",action:\"upload\"},") +
           video + QStringLiteral("}}}}]);");
}

QByteArray hmacBase64(const QString& key, const QString& text)
{
    return QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), QCryptographicHash::Sha1)
        .toBase64();
}

FakeHttpResponse ossError(int status, const QString& code)
{
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>" +
                            code.toUtf8() +
                            "</Code>\n  <Message>The request was refused.</Message>\n"
                            "  <StringToSign>PUT\n\nvideo/mp4\nsecret-bearing text</StringToSign>\n"
                            "</Error>\n";
    return FakeHttpResponse::bytes(body, "application/xml", status);
}

FakeHttpResponse serveObject(const FakeHttpRequest& request, const QByteArray& body,
                             const QByteArray& contentType)
{
    const qint64 size = body.size();
    if (!request.hasHeader("range")) {
        return FakeHttpResponse::bytes(body, contentType).setHeader("Accept-Ranges", "bytes");
    }
    const auto range = fakeVideos::parseRange(request.header("range"), size);
    if (!range) {
        return FakeHttpResponse(416).setHeader("Content-Range",
                                               "bytes */" + QByteArray::number(size));
    }
    const auto [first, last] = *range;
    return FakeHttpResponse::bytes(body.mid(first, last - first + 1), contentType, 206)
        .setHeader("Accept-Ranges", "bytes")
        .setHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                        QByteArray::number(last) + '/' + QByteArray::number(size));
}

} // namespace

QString FakeVideoUploadState::videoAddress(const QString& objectKey) const
{
    return scheme + QStringLiteral("://") + videoHost + QLatin1Char('/') + objectKey;
}

void FakeVideoUploadState::holdFile(const QString& fileHash, const QByteArray& bytes)
{
    const QString key = path + QLatin1Char('/') + fileHash + QStringLiteral(".mp4");
    objects.insert(key, bytes);
    contentTypes.insert(key, "video/mp4");
    objectKeyByHash.insert(fileHash, key);
}

QString FakeVideoUploadState::credentialsSignature(const QString& sk, const QString& action,
                                                   const QString& appId, const QString& extension,
                                                   const QString& fileHash, const QString& module,
                                                   const QString& path, const QString& timestamp)
{
    const QString text = QStringLiteral("action=") + action + QStringLiteral("&appId=") + appId +
                         QStringLiteral("&extension=") + extension + QStringLiteral("&fileHash=") +
                         fileHash + QStringLiteral("&module=") + module + QStringLiteral("&path=") +
                         path + QStringLiteral("&timestamp=") + timestamp;
    QByteArray signature = hmacBase64(sk, text);
    signature.replace('+', '-').replace('/', '_');
    return QString::fromLatin1(signature);
}

QString FakeVideoUploadState::objectPutSignature(const QString& secretKey, const QString& token,
                                                 const QString& contentType, const QString& date,
                                                 const QString& bucket, const QString& objectKey)
{
    const QString text = QStringLiteral("PUT\n\n") + contentType + QLatin1Char('\n') + date +
                         QStringLiteral("\nx-oss-security-token:") + token + QStringLiteral("\n/") +
                         bucket + QLatin1Char('/') + objectKey;
    return QString::fromLatin1(hmacBase64(secretKey, text));
}

std::shared_ptr<FakeVideoUploadState> registerFakeVideoUploadRoutes(FakeForumServer& server,
                                                                    const ForumEndpoints& endpoints)
{
    using fake_route_checks::badRequest;
    auto state = std::make_shared<FakeVideoUploadState>();
    state->scheme = endpoints.scheme;
    state->cdnHost = QStringLiteral("static.") + endpoints.forumDomain;
    state->videoHost = QStringLiteral("vod.") + endpoints.forumDomain;
    state->bucketHost = state->bucket + QLatin1Char('.') + state->region + QLatin1Char('.') +
                        endpoints.objectStorageDomain;
    std::weak_ptr<FakeVideoUploadState> weak = state;
    const QString web = endpoints.forumWebHost;
    const QString siteRoot = endpoints.origin(web) + QLatin1Char('/');
    const QString pageUrl = endpoints.origin(web) + kNewPostPath;

    server.route("GET", web, kNewPostPath, [weak, siteRoot](const FakeHttpRequest& request) {
        const auto s = weak.lock();
        if (!s) {
            return FakeHttpResponse::notFound();
        }
        if (auto failure = s->takeFailure(FakeVideoUploadState::newPostPage)) {
            return *failure;
        }
        if (request.header("referer") != siteRoot.toUtf8()) {
            return badRequest(QStringLiteral("the new-post page wants the site root as referer"));
        }
        // A signed-out visitor gets the page without its editor scripts.
        if (!FakeSessionRoutes::isSignedIn(request)) {
            return FakeHttpResponse::html(QStringLiteral("<html><body>请先登录</body></html>"));
        }
        return FakeHttpResponse::html(newPostPageHtml(s->cdnHost));
    });

    const auto chunk = [weak, pageUrl](auto make) {
        return [weak, pageUrl, make](const FakeHttpRequest& request) {
            const auto s = weak.lock();
            if (!s) {
                return FakeHttpResponse::notFound();
            }
            if (request.header("referer") != pageUrl.toUtf8()) {
                return badRequest(QStringLiteral("a chunk wants the new-post page as referer"));
            }
            return FakeHttpResponse::text(make(*s)).setContentType("application/javascript");
        };
    };
    server.route("GET", web, kChunkFolder + QStringLiteral("pages/newpost/x.js"),
                 chunk([](const FakeVideoUploadState&) { return routeChunk(); }));
    server.route("GET", state->cdnHost, kChunkFolder + QStringLiteral("webpack-y.js"),
                 chunk([](const FakeVideoUploadState&) { return runtimeChunk(); }));
    server.route("GET", state->cdnHost, kChunkFolder + QStringLiteral("3.h3.js"),
                 chunk([](const FakeVideoUploadState&) { return imageOnlyChunk(); }));
    server.route("GET", state->cdnHost, kChunkFolder + QStringLiteral("editor.abc.js"),
                 chunk([](const FakeVideoUploadState& s) { return editorChunk(s); }));

    const QString signing = endpoints.uploadSigningHost;
    server.route("GET", signing, kCredentialsPath, [weak, pageUrl](const FakeHttpRequest& request) {
        const auto s = weak.lock();
        if (!s) {
            return FakeHttpResponse::notFound();
        }
        if (!FakeSessionRoutes::isSignedIn(request) ||
            request.header("referer") != pageUrl.toUtf8()) {
            return badRequest(QStringLiteral("credentials want the login and the page referer"));
        }
        const QStringList expectedOrder = {QStringLiteral("action"),    QStringLiteral("appId"),
                                           QStringLiteral("extension"), QStringLiteral("fileHash"),
                                           QStringLiteral("module"),    QStringLiteral("path"),
                                           QStringLiteral("timestamp"), QStringLiteral("hss_sign")};
        if (fake_route_checks::orderedKeys(request.rawQuery) != expectedOrder) {
            return badRequest(QStringLiteral("the credentials query is out of order"));
        }
        if (auto failure = s->takeFailure(FakeVideoUploadState::credentials)) {
            return *failure;
        }
        const auto q = [&request](const char* key) {
            return request.queryValue(QString::fromLatin1(key));
        };
        const QString expected = FakeVideoUploadState::credentialsSignature(
            s->sk, q("action"), q("appId"), q("extension"), q("fileHash"), q("module"), q("path"),
            q("timestamp"));
        if (q("hss_sign") != expected) {
            return FakeHttpResponse::json(
                nlohmann::ordered_json{{"code", "481"}, {"msg", "sign error"}});
        }
        const QString hash = q("fileHash");
        nlohmann::ordered_json data;
        const auto held = s->objectKeyByHash.constFind(hash);
        if (held != s->objectKeyByHash.constEnd() && !s->neverAnswerFileSrc) {
            data["fileSrc"] = s->videoAddress(*held).toStdString();
        } else {
            data["fileSrc"] = "";
        }
        data["accessKey"] = s->accessKey.toStdString();
        data["secretKey"] = s->secretKey.toStdString();
        data["token"] = s->token.toStdString();
        data["bucket"] = s->bucket.toStdString();
        data["region"] = s->region.toStdString();
        data["objectKey"] =
            QString(q("path") + QLatin1Char('/') + hash + QLatin1Char('.') + q("extension"))
                .toStdString();
        return FakeHttpResponse::json(nlohmann::ordered_json{{"code", "0"}, {"data", data}});
    });

    server.routePrefix(
        "PUT", state->bucketHost, QStringLiteral("/"), [weak](const FakeHttpRequest& request) {
            const auto s = weak.lock();
            if (!s) {
                return FakeHttpResponse::notFound();
            }
            if (auto failure = s->takeFailure(FakeVideoUploadState::objectPut)) {
                return *failure;
            }
            const QString objectKey = request.path.mid(1);
            const QString contentType = QString::fromUtf8(request.header("content-type"));
            const QString date = QString::fromUtf8(request.header("date"));
            const QString token = QString::fromUtf8(request.header("x-oss-security-token"));
            const QByteArray expected =
                "OSS " + s->accessKey.toUtf8() + ':' +
                FakeVideoUploadState::objectPutSignature(s->secretKey, token, contentType, date,
                                                         s->bucket, objectKey)
                    .toUtf8();
            if (token != s->token || request.header("authorization") != expected ||
                !date.endsWith(QStringLiteral(" GMT")) ||
                !QLocale::c()
                     .toDateTime(date.chopped(4), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
                     .isValid()) {
                return ossError(403, QStringLiteral("SignatureDoesNotMatch"));
            }
            if (request.hasHeader("cookie")) {
                return ossError(400, QStringLiteral("InvalidArgument"));
            }
            const QString hash = QString::fromLatin1(
                QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toHex());
            // The key the credentials named ends in the file hash and its extension.
            if (!objectKey.section(QLatin1Char('/'), -1).startsWith(hash + QLatin1Char('.'))) {
                return ossError(400, QStringLiteral("InvalidDigest"));
            }
            s->objects.insert(objectKey, request.body);
            s->contentTypes.insert(objectKey, request.header("content-type"));
            s->objectKeyByHash.insert(hash, objectKey);
            return FakeHttpResponse::bytes({}, "application/xml", 200)
                .setHeader("ETag", '"' + hash.toUpper().toLatin1() + '"');
        });

    server.route(
        "POST", signing, kUploadStatusPath, [weak, pageUrl](const FakeHttpRequest& request) {
            const auto s = weak.lock();
            if (!s) {
                return FakeHttpResponse::notFound();
            }
            if (!FakeSessionRoutes::isSignedIn(request) ||
                request.header("referer") != pageUrl.toUtf8() ||
                request.hasHeader("x-csrf-token") ||
                request.header("content-type") != "application/json;charset=UTF-8") {
                return badRequest(
                    QStringLiteral("the status report wants the login and its headers"));
            }
            if (auto failure = s->takeFailure(FakeVideoUploadState::uploadStatus)) {
                return *failure;
            }
            const auto body = fake_route_checks::orderedJsonObject(request.body);
            const auto hash = body ? fake_route_checks::jsonText(*body, "fileHash") : std::nullopt;
            if (!hash ||
                fake_route_checks::jsonKeys(*body) != QStringList{QStringLiteral("fileHash")}) {
                return badRequest(QStringLiteral("the status report wants {\"fileHash\": ...}"));
            }
            if (s->emptyStatusAnswer) {
                return FakeHttpResponse::json(QByteArray());
            }
            const auto held = s->objectKeyByHash.constFind(*hash);
            if (held == s->objectKeyByHash.constEnd()) {
                return FakeHttpResponse::json(
                    nlohmann::ordered_json{{"code", "404"}, {"msg", "文件不存在"}});
            }
            return FakeHttpResponse::json(nlohmann::ordered_json{
                {"code", "0"}, {"data", {{"fileSrc", s->videoAddress(*held).toStdString()}}}});
        });

    server.route("GET", web, kVideoAuthPath, [weak, pageUrl](const FakeHttpRequest& request) {
        const auto s = weak.lock();
        if (!s) {
            return FakeHttpResponse::notFound();
        }
        const QByteArray csrf = request.cookie(FakeSessionRoutes::csrfCookieName);
        if (!FakeSessionRoutes::isSignedIn(request) ||
            request.header("referer") != pageUrl.toUtf8() ||
            request.header("x-csrf-token") != csrf) {
            return badRequest(QStringLiteral("video/auth wants the login, referer and token"));
        }
        if (request.queryValue(QStringLiteral("h5Nosign")) != QStringLiteral("1") ||
            request.queryValue(QStringLiteral("scene")) != QStringLiteral("pcpreview")) {
            return badRequest(QStringLiteral("video/auth wants its preview query"));
        }
        if (auto failure = s->takeFailure(FakeVideoUploadState::videoAuth)) {
            return *failure;
        }
        const QString url = request.queryValue(QStringLiteral("url"));
        return FakeHttpResponse::json(nlohmann::ordered_json{
            {"code", 1},
            {"data",
             {{"src",
               QString(url + QStringLiteral("?auth_key=1700000000-0-0-fake")).toStdString()}}}});
    });

    server.routePrefix("GET", state->videoHost, QStringLiteral("/"),
                       [weak](const FakeHttpRequest& request) {
                           const auto s = weak.lock();
                           const QString key = request.path.mid(1);
                           if (!s || !s->objects.contains(key)) {
                               return FakeHttpResponse::notFound();
                           }
                           return serveObject(request, s->objects.value(key),
                                              s->contentTypes.value(key, "video/mp4"));
                       });
    return state;
}
