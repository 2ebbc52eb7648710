/*
 * Plays the forum's gift and coin endpoints from one in-memory state that a test can inspect and
 * change between requests. Registration fills that state with a small catalogue and a default
 * account, then installs handlers that share it, so coins collected through one route can be spent
 * through another and a gift given shows up in the received list. Requests of the wrong shape get
 * a bad-request answer, while business refusals are JSON answers with success false. Pictures are
 * drawn from the number in their path, without consulting the state.
 */
#include "fake_gift_routes.h"

#include "fake_answer_gate.h"
#include "fake_forum_server.h"
#include "fake_route_checks.h"
#include "fake_user_routes.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <algorithm>

using namespace fake_route_checks;
using OrderedJson = nlohmann::ordered_json;

namespace {

FakeHttpResponse answer(const OrderedJson& data, const char* msg = "success")
{
    return FakeHttpResponse::json(OrderedJson{{"success", true}, {"msg", msg}, {"data", data}});
}

// The refusal is told by success false in the body, with no status code passed here; the one route
// that needs 403 builds the same envelope itself.
FakeHttpResponse refuse(const QString& msg)
{
    return FakeHttpResponse::json(
        OrderedJson{{"success", false}, {"msg", msg.toStdString()}, {"data", nullptr}});
}

QString iconUrl(const QString& domain, int giftId)
{
    return QStringLiteral("http://img.%1/gifts/%2.png").arg(domain).arg(giftId);
}

// giver is the generated index, not the puid; the avatar route reads it back from the file name.
QString avatarUrl(const QString& domain, int giver)
{
    return QStringLiteral("http://img.%1/gift-givers/%2.png").arg(domain).arg(giver);
}

// Draws a flat square whose hue follows from the number, so the same id gives the same picture in
// each run. Gift 1 gets hue 67, gift 4 gets 268, and the modulo brings 7 (469) back to 109.
QByteArray iconPng(int giftId, int saturation = 160)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv((giftId * 67) % 360, saturation, 230));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Returns a reference into the state, not a copy, so that callers can spend from or credit the
// account in place. Logins that are not listed all share the one balance of the state itself.
FakeHcoinAccount& FakeGiftState::accountFor(const FakeHttpRequest& request)
{
    const auto found = otherAccounts.find(FakeUserState::loginPuid(request));
    return found != otherAccounts.end() ? *found : *this;
}

void FakeGiftState::addReceivedGifts(const QString& tid, const QString& pid, int count)
{
    static const char* const names[] = {"晴天小猫", "夜航船", "深渊常客",  "",
                                        "抽卡不歪", "月卡党", "路过的旅人"};
    QList<OrderedJson>& list = received[tid + QLatin1Char('|') + pid];
    // Numbering continues from the present length, so a second call does not repeat the first
    // one's givers: after 3 rows it starts at i = 3. Rows added by giving a gift count too.
    const int start = int(list.size());
    for (int i = start; i < start + count; ++i) {
        const Gift& gift = gifts.isEmpty() ? Gift{1, QString(), 1} : gifts.at(i % gifts.size());
        const int giver = 10'000'000 + i;
        // Leaves the avatar out for i = 2, 7, 12 and so on; the names repeat after seven, with an
        // empty one at i = 3, 10.
        const bool hasAvatar = i % 5 != 2;
        list.prepend(OrderedJson{
            {"giftIcon", iconUrl(domain, gift.giftId).toStdString()},
            {"giftId", gift.giftId},
            {"giftNum", 1 + (i * 7) % 9},
            {"giveHeader", hasAvatar ? avatarUrl(domain, i).toStdString() : std::string()},
            {"giveName", names[std::size_t(i) % std::size(names)]},
            {"givePuid", std::to_string(giver)},
        });
    }
}

namespace {

// Giving a gift: checks the request, then spends the gift's price and adds it to the reply's
// received gifts.
FakeHttpResponse giveGiftAnswer(FakeGiftState& state, const QString& domain,
                                const FakeHttpRequest& request)
{
    const auto body = orderedJsonObject(request.body);
    const QStringList expected{QStringLiteral("giftId"),      QStringLiteral("giftNum"),
                               QStringLiteral("givePuid"),    QStringLiteral("pid"),
                               QStringLiteral("receivePuid"), QStringLiteral("tid")};
    // The key lists are compared in order and the content type must match exactly. !body has to
    // come before the dereferences, since a body that did not yield an object leaves nothing to
    // look into.
    if (request.header("content-type") != "application/json;charset=UTF-8" || !body ||
        jsonKeys(*body) != expected || !(*body)["giftId"].is_number_integer() ||
        (*body)["giftNum"] != 1) {
        return badRequest(QStringLiteral("body"));
    }
    const QString givePuid = jsonText(*body, "givePuid").value_or(QString());
    const QString pid = jsonText(*body, "pid").value_or(QString());
    const QString receivePuid = jsonText(*body, "receivePuid").value_or(QString());
    const QString tid = jsonText(*body, "tid").value_or(QString());
    if (givePuid.isEmpty() || receivePuid.isEmpty() || !isDigits(pid) || !isDigits(tid)) {
        return badRequest(QStringLiteral("values"));
    }
    const int giftId = (*body)["giftId"].get<int>();
    const auto gift = std::find_if(state.gifts.cbegin(), state.gifts.cend(),
                                   [giftId](const auto& g) { return g.giftId == giftId; });
    // The refusals come in a fixed order: unknown gift, the refusal set by the test, giving to
    // oneself, then the balance. With giveRefusal set, an id outside the catalogue thus still gets
    // the unknown-gift message.
    if (gift == state.gifts.cend()) {
        return refuse(QStringLiteral("礼物不存在"));
    }
    if (!state.giveRefusal.isEmpty()) {
        return refuse(state.giveRefusal);
    }
    if (givePuid == receivePuid) {
        return refuse(QStringLiteral("不能给自己送礼物"));
    }
    FakeHcoinAccount& giver = state.accountFor(request);
    // Strictly less, so a balance equal to the price is enough. From 120 coins, gift 4 at 100
    // leaves 20, gift 3 at 20 then leaves 0, and any further gift is refused.
    if (giver.balance < gift->price) {
        return refuse(QStringLiteral("H币余额不足"));
    }
    giver.balance -= gift->price;
    state.received[tid + QLatin1Char('|') + pid].prepend(OrderedJson{
        {"giftIcon", iconUrl(domain, giftId).toStdString()},
        {"giftId", giftId},
        {"giftNum", 1},
        {"giveHeader", ""},
        {"giveName", "演示用户"},
        {"givePuid", givePuid.toStdString()},
    });
    return answer(nullptr, "");
}

} // namespace

std::shared_ptr<FakeGiftState> registerFakeGiftRoutes(FakeForumServer& server,
                                                      const QString& domain)
{
    // The handlers capture this pointer by value, so the state lives as long as the routes or the
    // caller hold it. They read it on each request, hence changes a test makes after registration
    // apply from the next request on.
    auto state = std::make_shared<FakeGiftState>();
    state->domain = domain;
    state->balance = 120;
    state->gifts = {
        {1, QStringLiteral("鲜花"), 1},
        {2, QStringLiteral("咖啡"), 5},
        {3, QStringLiteral("奖杯"), 20},
        {4, QStringLiteral("火箭"), 100},
    };
    state->receivable = {
        {QStringLiteral("r-1001"), 10, QStringLiteral("每日签到奖励"), 4'102'444'800},
        {QStringLiteral("r-1002"), 25, QStringLiteral("回帖被点亮奖励"), 0},
    };
    const QString api = QStringLiteral("api.") + domain;
    const QString lite = QStringLiteral("lite-api.") + domain;

    server.routeRegex(
        "GET", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("bbsallapi/hcoin/v1/getThreadGifts")),
        [state, domain](const FakeHttpRequest&) {
            if (!state->catalogueRefusal.isEmpty()) {
                return refuse(state->catalogueRefusal);
            }
            OrderedJson list = OrderedJson::array();
            for (const FakeGiftState::Gift& gift : std::as_const(state->gifts)) {
                list.push_back(OrderedJson{{"giftId", gift.giftId},
                                           {"icon", iconUrl(domain, gift.giftId).toStdString()},
                                           {"name", gift.name.toStdString()},
                                           {"price", gift.price}});
            }
            return answer(list);
        });

    server.routeRegex(
        "GET", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("bbsallapi/hcoin/v1/getHcoin")),
        [state](const FakeHttpRequest& request) {
            return state->balanceRefusal.isEmpty() ? answer(state->accountFor(request).balance)
                                                   : refuse(state->balanceRefusal);
        });

    server.routeRegex(
        "POST", api,
        apiPathPattern(QStringLiteral("1"), QStringLiteral("bbsallapi/gift/v1/giveGift")),
        [state, domain](const FakeHttpRequest& request) {
            // The gift is given before the answer is held: while the gate is closed, the coins are
            // already spent and the row is already in the list, though the client has heard
            // nothing. Refusals and bad requests are held as well.
            FakeHttpResponse response = giveGiftAnswer(*state, domain, request);
            if (state->giveGate) {
                response.holdUntil(state->giveGate);
            }
            return response;
        });

    server.routeRegex(
        "GET", api,
        apiPathPattern(QStringLiteral("1"),
                       QStringLiteral("bbsallapi/gift/v1/getThreadGiftDetailList")),
        [state](const FakeHttpRequest& request) {
            const QStringList expected{QStringLiteral("tid"), QStringLiteral("pid"),
                                       QStringLiteral("page"), QStringLiteral("pageSize")};
            const QString tid = request.queryValue(QStringLiteral("tid"));
            const QString pid = request.queryValue(QStringLiteral("pid"));
            const int page = request.queryValue(QStringLiteral("page")).toInt();
            // A missing or non-numeric page becomes 0 in toInt() and fails the page < 1 test. The
            // page size is compared as text and has to agree with the constant used for slicing
            // below.
            if (orderedKeys(request.rawQuery) != expected || tid.isEmpty() || pid.isEmpty() ||
                page < 1 || request.queryValue(QStringLiteral("pageSize")) != QLatin1String("20")) {
                return badRequest(QStringLiteral("query"));
            }
            if (state->refusedDetailPages.contains(page)) {
                return refuse(QStringLiteral("收到的礼物暂时无法查看"));
            }
            const QString key = tid + QLatin1Char('|') + pid;
            // value() gives an empty list for a reply without gifts and adds no entry to the map;
            // the answer then has no rows and a totalPage of 0.
            const QList<OrderedJson> all = state->received.value(key);
            constexpr int pageSize = 20;
            // Rounds up: 45 rows make (45 + 19) / 20 = 3 pages, 40 rows make 2.
            const qsizetype totalPage = (all.size() + pageSize - 1) / pageSize;
            OrderedJson list = OrderedJson::array();
            const bool endless = state->emptyDetailPagesFrom > 0;
            // An end of 0 keeps the loop from running at all. Otherwise page 3 of 45 rows goes
            // from 40 to min(45, 60) = 45 and returns five rows, and a page past the end returns
            // none.
            const qsizetype end = endless && page >= state->emptyDetailPagesFrom
                                      ? 0
                                      : std::min(all.size(), qsizetype(page) * pageSize);
            for (qsizetype i = qsizetype(page - 1) * pageSize; i < end; ++i) {
                list.push_back(all.at(i));
            }
            return answer(OrderedJson{{"list", list},
                                      {"nextPage", endless || page < totalPage},
                                      {"total", state->reportedTotals.value(key, all.size())},
                                      {"totalPage", totalPage}});
        });

    server.routeRegex(
        "GET", lite,
        apiPathPattern(QStringLiteral("3"), QStringLiteral("bbsallapi/hcoin/v1/getToReceiveList")),
        [state](const FakeHttpRequest& request) {
            if (orderedKeys(request.rawQuery) !=
                    QStringList{QStringLiteral("offline"), QStringLiteral("h5Nosign")} ||
                request.queryValue(QStringLiteral("offline")) != QLatin1String("json") ||
                request.queryValue(QStringLiteral("h5Nosign")) != QLatin1String("0") ||
                request.header("content-type") != "application/json;charset=UTF-8") {
                return badRequest(QStringLiteral("query"));
            }
            OrderedJson list = OrderedJson::array();
            const FakeHcoinAccount& account = state->accountFor(request);
            for (const FakeHcoinAccount::Receivable& item : account.receivable) {
                list.push_back(OrderedJson{{"id", item.id.toStdString()},
                                           {"num", item.num},
                                           {"desc", item.desc.toStdString()},
                                           {"expireTime", item.expireTime}});
            }
            return answer(list);
        });

    server.routeRegex(
        "POST", lite,
        apiPathPattern(QStringLiteral("3"), QStringLiteral("bbsallapi/hcoin/v1/receive")),
        [state](const FakeHttpRequest& request) {
            const auto body = orderedJsonObject(request.body);
            if (orderedKeys(request.rawQuery) !=
                    QStringList{QStringLiteral("puid"), QStringLiteral("h5Nosign")} ||
                request.queryValue(QStringLiteral("puid")).isEmpty() ||
                request.queryValue(QStringLiteral("h5Nosign")) != QLatin1String("1") ||
                request.header("content-type") != "application/json" || !body ||
                jsonKeys(*body) != QStringList{QStringLiteral("ids")} ||
                !(*body)["ids"].is_array()) {
                return badRequest(QStringLiteral("request"));
            }
            // All ids are read and checked before the account is touched, so one that is not a
            // string fails the whole request without collecting the others.
            QStringList ids;
            for (const OrderedJson& id : (*body)["ids"]) {
                if (!id.is_string()) {
                    return badRequest(QStringLiteral("ids"));
                }
                ids.append(QString::fromStdString(id.get<std::string>()));
            }
            const QString login = FakeUserState::loginPuid(request);
            if (!login.isEmpty() && login != request.queryValue(QStringLiteral("puid"))) {
                return FakeHttpResponse::json(
                    OrderedJson{{"success", false}, {"msg", "无权操作"}, {"data", nullptr}}, 403);
            }
            FakeHcoinAccount& account = state->accountFor(request);
            qint64 collected = 0;
            // Walks the waiting coins and not the ids, so an id sent twice counts once and an
            // unknown one is ignored. With the default account, r-1001 sent twice collects 10,
            // raises 120 to 130 and leaves r-1002 waiting.
            account.receivable.removeIf([&](const FakeHcoinAccount::Receivable& item) {
                if (!ids.contains(item.id)) {
                    return false;
                }
                collected += item.num;
                return true;
            });
            if (collected == 0) {
                return refuse(QStringLiteral("没有可领取的H币"));
            }
            account.balance += collected;
            return answer(nullptr, "success");
        });

    server.routePrefix("GET", QStringLiteral("img.") + domain, QStringLiteral("/gifts/"),
                       [](const FakeHttpRequest& request) {
                           const QString name = request.path.section(QLatin1Char('/'), -1);
                           bool ok = false;
                           // Takes the text before the first dot, so 2.png gives 2. Ids outside
                           // the catalogue get a picture too.
                           const int giftId = name.section(QLatin1Char('.'), 0, 0).toInt(&ok);
                           if (!ok || !name.endsWith(QLatin1String(".png"))) {
                               return FakeHttpResponse::notFound();
                           }
                           return FakeHttpResponse::bytes(iconPng(giftId), "image/png");
                       });
    server.routePrefix("GET", QStringLiteral("img.") + domain, QStringLiteral("/gift-givers/"),
                       [](const FakeHttpRequest& request) {
                           const QString name = request.path.section(QLatin1Char('/'), -1);
                           bool ok = false;
                           const int giver = name.section(QLatin1Char('.'), 0, 0).toInt(&ok);
                           if (!ok || !name.endsWith(QLatin1String(".png"))) {
                               return FakeHttpResponse::notFound();
                           }
                           // Spreads neighbouring givers over the hues, paler than the gift icons:
                           // giver 0 is drawn as 1 (hue 67), giver 1 as 4 (hue 268), giver 2 as 7
                           // (hue 109).
                           return FakeHttpResponse::bytes(iconPng(giver * 3 + 1, 90), "image/png");
                       });

    return state;
}
