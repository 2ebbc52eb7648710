#pragma once

#include "network/forum_endpoints.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class FakeForumServer;

// The emotion catalogue of the program's own web service and the emotion pictures on the
// picture host "pic." + domain:
//   GET <app service>/api/emotions   {"categories":[{"category":"默认","emotions":[3 pictures]}]}
//   /emotion/<name>.png               a 48 x 48 PNG (each request in the server's log)
//   /emotion/missing.png              404
//   /emotion/broken.png               a body that is no picture, sent as image/png
// Failures of the catalogue are queued by the tests (status 503, an HTML page, empty
// categories, a stall) through FakeForumServer::queueResponses.
struct FakeEmotionRoutes {
    QUrl catalogUrl;
    QString pictureHost;

    QUrl pictureUrl(const QString& name) const;
    // The catalogue served by default.
    QByteArray catalogBody() const;
};

FakeEmotionRoutes registerFakeEmotionRoutes(FakeForumServer& server,
                                            const ForumEndpoints& endpoints);
