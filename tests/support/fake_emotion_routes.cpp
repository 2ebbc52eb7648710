/*
 * Serves an emotion catalogue as JSON, and the pictures its entries point to, from the fake forum
 * server. Registration fills in the catalogue URL and the picture host first, because the
 * catalogue body is built from that host, then adds an exact route for the catalogue and a pattern
 * route for the pictures. The returned struct lets a test form the same URLs that the catalogue
 * carries.
 */
#include "fake_emotion_routes.h"

#include "fake_forum_server.h"
#include "fake_image_routes.h"

#include <QRegularExpression>

QUrl FakeEmotionRoutes::pictureUrl(const QString& name) const
{
    return QUrl(QStringLiteral("http://") + pictureHost + QStringLiteral("/emotion/") + name);
}

QByteArray FakeEmotionRoutes::catalogBody() const
{
    // The JSON is joined by hand without escaping, so names and titles must hold no quotes or
    // backslashes. The second entry, i = 1, gets id "2", title "哭" and the URL of cry.png.
    QByteArray body = R"({"categories":[{"category":"默认","emotions":[)";
    const char* names[] = {"smile", "cry", "wow"};
    const char* titles[] = {"笑", "哭", "哇"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            body += ',';
        }
        body += R"({"id":")" + QByteArray::number(i + 1) + R"(","title":")" + titles[i] +
                R"(","url":")" + pictureUrl(QString::fromLatin1(names[i]) + QStringLiteral(".png")).toEncoded() +
                R"("})";
    }
    return body + "]}]}";
}

FakeEmotionRoutes registerFakeEmotionRoutes(FakeForumServer& server,
                                            const ForumEndpoints& endpoints)
{
    FakeEmotionRoutes routes;
    // The leading slash makes this path replace whatever path the base URL has, so it equals the
    // path routed below.
    routes.catalogUrl = endpoints.appServiceBaseUrl.resolved(QUrl(QStringLiteral("/api/emotions")));
    routes.pictureHost = QStringLiteral("pic.") + endpoints.forumDomain;
    const QByteArray catalog = routes.catalogBody();
    server.route("GET", routes.catalogUrl.host(), QStringLiteral("/api/emotions"),
                 [catalog](const FakeHttpRequest&) { return FakeHttpResponse::json(catalog); });
    server.routeRegex("GET", routes.pictureHost,
                      QRegularExpression(QStringLiteral("/emotion/([a-z0-9_-]+)\\.png")),
                      [](const FakeHttpRequest& request) {
                          const QString name = request.captures.value(1);
                          if (name == QLatin1String("missing")) {
                              return FakeHttpResponse::notFound();
                          }
                          if (name == QLatin1String("broken")) {
                              return FakeHttpResponse::bytes("not a picture", "image/png");
                          }
                          return FakeHttpResponse::bytes(fakeGeneratedImage(QSize(48, 48)),
                                                         "image/png");
                      });
    return routes;
}
