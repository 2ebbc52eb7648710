#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

class FakeAnswerGate;
class FakeForumServer;

struct FakeHttpRequest;

// One account's Hcoin ("H币"): its balance and the coins waiting to be received.
struct FakeHcoinAccount {
    struct Receivable {
        QString id;
        qint64 num = 0;
        QString desc;
        qint64 expireTime = 0;
    };

    qint64 balance = 0;
    QList<Receivable> receivable;
};

// What the fake forum keeps for gifts and Hcoin. The coin fields of the state itself are the
// account of every visitor not listed in otherAccounts (keyed by the puid that the login's
// cookies carry, as the user routes tell accounts apart).
struct FakeGiftState : FakeHcoinAccount {
    struct Gift {
        int giftId = 0;
        QString name;
        qint64 price = 0;
    };

    QMap<QString, FakeHcoinAccount> otherAccounts;
    FakeHcoinAccount& accountFor(const FakeHttpRequest& request);

    QList<Gift> gifts;
    // Gifts received per "tid|pid", as the detail list shows them.
    QMap<QString, QList<nlohmann::ordered_json>> received;

    // Refusals (success false with the message) while the text is not empty.
    QString catalogueRefusal;
    QString balanceRefusal;
    QString giveRefusal;
    // While set, the answers of giving a gift wait for the gate.
    std::shared_ptr<FakeAnswerGate> giveGate;
    // Pages of the received-gift lists that are refused.
    QSet<int> refusedDetailPages;
    // When above 0, every page of a received-gift list says that a next page follows, and from
    // this page on the pages have no rows (the forum has answered so).
    int emptyDetailPagesFrom = 0;
    // Totals the received-gift lists report instead of their length, per "tid|pid" (the forum
    // has sent negative ones).
    QMap<QString, qint64> reportedTotals;

    // Adds this many gifts from different givers to the reply's list (a few without an avatar,
    // a few without a name), newest first.
    void addReceivedGifts(const QString& tid, const QString& pid, int count);

    // The forum domain the pictures are served under.
    QString domain;
};

// Serves the gift catalogue, the balance, giving gifts (which costs the gift's price) and the
// received-gift lists (20 a page) on the API gateway, the receivable coins and their collection
// on the lite API, and the gift icons and givers' avatars on "img." + domain. The balance, the
// gifts given and the coins received are those of the request's login; collecting for a puid
// other than the login's gets HTTP 403. Malformed requests get HTTP 400.
std::shared_ptr<FakeGiftState> registerFakeGiftRoutes(FakeForumServer& server,
                                                      const QString& domain);
