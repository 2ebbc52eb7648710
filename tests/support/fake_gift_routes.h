#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

class FakeForumServer;

// What the fake forum keeps for gifts and Hcoin ("H币").
struct FakeGiftState {
    struct Gift {
        int giftId = 0;
        QString name;
        qint64 price = 0;
    };
    struct Receivable {
        QString id;
        qint64 num = 0;
        QString desc;
        qint64 expireTime = 0;
    };

    qint64 balance = 0;
    QList<Gift> gifts;
    QList<Receivable> receivable;
    // Gifts received per "tid|pid", as the detail list shows them.
    QMap<QString, QList<nlohmann::ordered_json>> received;
};

// Serves the gift catalogue, the balance, giving gifts and the received-gift lists on the API
// gateway, the receivable coins and their collection on the lite API, and the gift icons on
// "img." + domain. Malformed requests get HTTP 400.
std::shared_ptr<FakeGiftState> registerFakeGiftRoutes(FakeForumServer& server,
                                                      const QString& domain);
