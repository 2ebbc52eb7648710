/*
 * Sends the gift and coin requests to the forum and turns each answer into a Result. Each request
 * passes through forum_json_request::send and then failureOf, which must report no failure before
 * "data" is read. The catalogue and the balance live in a shared Memory block together with the
 * loads in flight, so concurrent callers await one request. A successful gift or collection calls
 * forgetBalance, after which the next getHcoin asks the forum again. Coroutines that write to
 * Memory after a suspension hold their own shared_ptr to it and no longer need the service object
 * by then.
 */
#include "services/thread/thread_gift_service.h"

#include "models/model_parsing.h"
#include "network/app_http_client.h"
#include "services/thread/forum_json_request.h"
#include "utils/shared_task.h"
#include "utils/text_rules.h"

#include <QScopeGuard>

#include <optional>
#include <stdexcept>

// State that outlives the service while a load or a coin change still runs. Both id counters are
// incremented before use, so real ids start at 1 and a pending id of 0 means that no load is
// registered.
struct ThreadGiftService::Memory {
    std::optional<QList<ThreadGift>> catalogue;
    SharedTask<Result<QList<ThreadGift>>> pendingCatalogue;
    quint64 pendingCatalogueId = 0;
    quint64 nextCatalogueId = 0;

    std::optional<qint64> balance;
    SharedTask<Result<qint64>> pendingBalance;
    quint64 pendingBalanceGeneration = 0;
    // Raised by every balance load and every change of the balance on the forum; only the load
    // of the current generation may keep its answer.
    quint64 balanceGeneration = 0;

    // Called after the forum accepted a change of the coins. Raising the generation stops a load
    // already in flight from storing the old amount: with load 7 running, the counter goes to 8
    // and the answer of 7 is not kept. Dropping pendingBalance makes the next caller start a new
    // request instead of joining that one.
    void forgetBalance()
    {
        balance.reset();
        ++balanceGeneration;
        pendingBalance = {};
        pendingBalanceGeneration = 0;
    }
};

namespace {

using Answer = forum_json_request::Answer;

// The answer's "msg", trimmed.
QString messageOf(const Answer& answer)
{
    return text::trimmed(model_parsing::parseString(json::member(*answer.object, "msg")));
}

// The failure text of an answer that is not a success, or none for a success.
std::optional<QString> failureOf(const Answer& answer, const QString& failureText)
{
    // This test comes first because messageOf and dataOf dereference answer.object without
    // checking it.
    if (!answer.object) {
        return failureText;
    }
    if (model_parsing::parseBool(json::member(*answer.object, "success"))) {
        return std::nullopt;
    }
    // A refusal shows the forum's own message when there is one; a blank "msg" trims to empty and
    // gives way to failureText.
    const QString message = messageOf(answer);
    return message.isEmpty() ? failureText : message;
}

// Carries answer.error along with the text, so the caller can still get at the cause behind the
// message.
template <typename T>
Result<T> failed(const QString& message, const Answer& answer)
{
    return Result<T>::failure(message, answer.error);
}

// Call this after failureOf returned none, which proves that the object exists. The reference is
// used while the caller's Answer is still alive.
const Json& dataOf(const Answer& answer)
{
    return json::member(*answer.object, "data");
}

} // namespace

ThreadGiftService::ThreadGiftService(AppHttpClient& client)
    : m_client(client)
    , m_memory(std::make_shared<Memory>())
{}

ThreadGiftService::~ThreadGiftService() = default;

QCoro::Task<Result<QList<ThreadGift>>> ThreadGiftService::getThreadGifts()
{
    const std::shared_ptr<Memory> memory = m_memory;
    if (memory->catalogue) {
        co_return Result<QList<ThreadGift>>::success(*memory->catalogue);
    }
    // A copy of the shared task, because the load clears memory->pendingCatalogue when it ends,
    // while callers are still waiting on it.
    SharedTask<Result<QList<ThreadGift>>> load = memory->pendingCatalogue;
    if (!load.isValid()) {
        const quint64 id = ++memory->nextCatalogueId;
        load = SharedTask<Result<QList<ThreadGift>>>(fetchThreadGifts(memory, m_client, id));
        // A load can end before it first suspends, and then its cleanup has already run.
        // Registering it now would leave a finished task pending for good, and after a failure
        // later calls would get that same failure instead of a new request.
        if (!load.isDone()) {
            memory->pendingCatalogue = load;
            memory->pendingCatalogueId = id;
        }
    }
    co_return co_await load;
}

QCoro::Task<Result<QList<ThreadGift>>>
ThreadGiftService::fetchThreadGifts(std::shared_ptr<Memory> memory, AppHttpClient& client,
                                    quint64 loadId)
{
    // Runs on every way out, exceptions included, so a failed load does not block the next
    // attempt. The id test limits the cleanup to this load's own registration.
    const auto forgetPending = qScopeGuard([&memory, loadId] {
        if (memory->pendingCatalogueId == loadId) {
            memory->pendingCatalogue = {};
            memory->pendingCatalogueId = 0;
        }
    });
    auto sending = forum_json_request::send(
        client, HttpRequest::get(QUrl(client.apiConfig().apiPath(giftsPath))));
    const Answer answer = co_await std::move(sending);
    if (const auto failure = failureOf(answer, giftsFailureText)) {
        co_return failed<QList<ThreadGift>>(*failure, answer);
    }
    QList<ThreadGift> gifts;
    const Json& data = dataOf(answer);
    if (data.is_array()) {
        for (const Json& element : data) {
            // Elements that are not objects or that tryFromJson rejects are skipped, so one bad
            // gift does not cost the rest: of a good gift, the number 5 and an unreadable object,
            // the first remains.
            if (!element.is_object()) {
                continue;
            }
            if (std::optional<ThreadGift> gift = ThreadGift::tryFromJson(element)) {
                gifts.append(std::move(*gift));
            }
        }
    }
    // An empty list is a failure and is not stored, so the next call asks again. "data" that is
    // not an array ends here too.
    if (gifts.isEmpty()) {
        co_return Result<QList<ThreadGift>>::failure(giftsEmptyText);
    }
    memory->catalogue = gifts;
    co_return Result<QList<ThreadGift>>::success(std::move(gifts));
}

QCoro::Task<Result<qint64>> ThreadGiftService::getHcoin(bool forceRefresh)
{
    const std::shared_ptr<Memory> memory = m_memory;
    // A forced load skips both shortcuts but leaves the kept balance in place. Until its answer
    // arrives, unforced calls still get the old amount, and a failed refresh does not erase it.
    if (!forceRefresh) {
        if (memory->balance) {
            co_return Result<qint64>::success(*memory->balance);
        }
        if (memory->pendingBalance.isValid()) {
            // Held locally because the load's cleanup, a newer load or forgetBalance may reset the
            // field during the wait.
            const SharedTask<Result<qint64>> pending = memory->pendingBalance;
            co_return co_await pending;
        }
    }
    // Raised before the request starts, since fetchHcoin compares its number with the counter when
    // the answer comes. This also overtakes a load already running.
    const quint64 generation = ++memory->balanceGeneration;
    const SharedTask<Result<qint64>> load(fetchHcoin(memory, m_client, generation));
    // As with the catalogue, a load that is already done is not registered, because its cleanup
    // will not run again.
    if (!load.isDone()) {
        memory->pendingBalance = load;
        memory->pendingBalanceGeneration = generation;
    }
    co_return co_await load;
}

QCoro::Task<Result<qint64>> ThreadGiftService::fetchHcoin(std::shared_ptr<Memory> memory,
                                                          AppHttpClient& client, quint64 generation)
{
    // An overtaken load must not unregister its successor: when load 4 ends while load 5 is
    // registered, the numbers differ and load 5 stays available to join.
    const auto forgetPending = qScopeGuard([&memory, generation] {
        if (memory->pendingBalanceGeneration == generation) {
            memory->pendingBalance = {};
            memory->pendingBalanceGeneration = 0;
        }
    });
    auto sending = forum_json_request::send(
        client, HttpRequest::get(QUrl(client.apiConfig().apiPath(hcoinPath))));
    const Answer answer = co_await std::move(sending);
    if (const auto failure = failureOf(answer, hcoinFailureText)) {
        co_return failed<qint64>(*failure, answer);
    }
    const Json& data = dataOf(answer);
    // The balance has to be a JSON number; a quoted "12" or a missing member counts as a failed
    // load and leaves any kept balance as it was.
    if (!data.is_number()) {
        co_return Result<qint64>::failure(hcoinFailureText);
    }
    const qint64 balance = model_parsing::parseInt(data);
    // A load that a gift, a collection or a newer load overtook keeps nothing.
    if (memory->balanceGeneration == generation) {
        memory->balance = balance;
    }
    // The callers of an overtaken load still receive its amount, even though it was not stored.
    co_return Result<qint64>::success(balance);
}

QCoro::Task<Result<QString>> ThreadGiftService::giveGift(QString giftId, QString givePuid,
                                                         QString pid, QString receivePuid,
                                                         QString tid)
{
    // Taken before the request, so that the balance can be forgotten afterwards even if the
    // service was destroyed during the wait.
    const std::shared_ptr<Memory> memory = m_memory;
    const std::optional<qint64> id = model_parsing::parseIntegerLiteral(giftId);
    givePuid = text::trimmed(givePuid);
    pid = text::trimmed(pid);
    receivePuid = text::trimmed(receivePuid);
    tid = text::trimmed(tid);
    // Nothing is sent unless the gift id reads as an integer and the four other ids are non-empty
    // after trimming.
    if (!id || givePuid.isEmpty() || pid.isEmpty() || receivePuid.isEmpty() || tid.isEmpty()) {
        co_return Result<QString>::failure(giveGiftInvalidText);
    }
    Json body = Json::object();
    // The gift id goes out as a JSON number, whereas the puids, pid and tid stay strings. Each
    // call gives a single gift.
    body["giftId"] = *id;
    body["giftNum"] = 1;
    body["givePuid"] = json::toStd(givePuid);
    body["pid"] = json::toStd(pid);
    body["receivePuid"] = json::toStd(receivePuid);
    body["tid"] = json::toStd(tid);
    auto sending = forum_json_request::send(
        m_client,
        HttpRequest::post(QUrl(m_client.apiConfig().apiPath(giveGiftPath)), json::dump(body),
                          QByteArrayLiteral("application/json;charset=UTF-8")));
    const Answer answer = co_await std::move(sending);
    if (const auto failure = failureOf(answer, giveGiftFailureText)) {
        co_return failed<QString>(*failure, answer);
    }
    // Reached only after the forum reported success, so a refused gift leaves the kept balance
    // valid.
    memory->forgetBalance();
    const QString message = messageOf(answer);
    co_return Result<QString>::success(message.isEmpty() ? giveGiftSuccessText : message);
}

QCoro::Task<Result<ThreadGiftDetailPage>>
ThreadGiftService::getThreadGiftDetailList(int page, QString pid, QString tid)
{
    pid = text::trimmed(pid);
    tid = text::trimmed(tid);
    if (pid.isEmpty() || tid.isEmpty()) {
        co_return Result<ThreadGiftDetailPage>::failure(giftDetailInvalidText);
    }
    const QUrl url =
        forum_json_request::withQuery(m_client.apiConfig().apiPath(giftDetailPath),
                                      {{QStringLiteral("tid"), tid},
                                       {QStringLiteral("pid"), pid},
                                       {QStringLiteral("page"), QString::number(qMax(1, page))},
                                       {QStringLiteral("pageSize"), QStringLiteral("20")}});
    auto sending = forum_json_request::send(m_client, HttpRequest::get(url));
    const Answer answer = co_await std::move(sending);
    if (const auto failure = failureOf(answer, giftDetailFailureText)) {
        co_return failed<ThreadGiftDetailPage>(*failure, answer);
    }
    // fromJson gets the whole answer, not just "data". A std::invalid_argument from it becomes an
    // ordinary failure that keeps the exception; other exception types pass through to the
    // awaiting caller.
    try {
        co_return Result<ThreadGiftDetailPage>::success(
            ThreadGiftDetailPage::fromJson(*answer.object));
    } catch (const std::invalid_argument&) {
        co_return Result<ThreadGiftDetailPage>::failure(giftDetailFailureText,
                                                        std::current_exception());
    }
}

QCoro::Task<Result<QList<HcoinReceivableItem>>> ThreadGiftService::getReceivableHcoinList()
{
    const QUrl url =
        forum_json_request::withQuery(m_client.apiConfig().liteApiPath(receivablePath),
                                      {{QStringLiteral("offline"), QStringLiteral("json")},
                                       {QStringLiteral("h5Nosign"), QStringLiteral("0")}});
    HttpHeaders headers;
    headers.set(QByteArrayLiteral("content-type"),
                QByteArrayLiteral("application/json;charset=UTF-8"));
    auto sending = forum_json_request::send(m_client, HttpRequest::get(url, std::move(headers)));
    const Answer answer = co_await std::move(sending);
    if (const auto failure = failureOf(answer, receivableFailureText)) {
        co_return failed<QList<HcoinReceivableItem>>(*failure, answer);
    }
    // Unlike the gift catalogue, an empty list is a success here: having no coins to collect is a
    // normal state. "data" that is not an array gives the same empty list.
    QList<HcoinReceivableItem> items;
    const Json& data = dataOf(answer);
    if (data.is_array()) {
        for (const Json& element : data) {
            if (!element.is_object()) {
                continue;
            }
            if (std::optional<HcoinReceivableItem> item =
                    HcoinReceivableItem::tryFromJson(element)) {
                items.append(std::move(*item));
            }
        }
    }
    co_return Result<QList<HcoinReceivableItem>>::success(std::move(items));
}

QCoro::Task<Result<QString>> ThreadGiftService::receiveHcoin(QStringList ids, QString puid)
{
    const std::shared_ptr<Memory> memory = m_memory;
    puid = text::trimmed(puid);
    Json idList = Json::array();
    // Blank ids are dropped and the others trimmed, so " 12 " and "" become ["12"]. If none
    // remain, the call fails below without a request. std::as_const keeps the loop from detaching
    // the list.
    for (const QString& id : std::as_const(ids)) {
        const QString trimmedId = text::trimmed(id);
        if (!trimmedId.isEmpty()) {
            idList.push_back(json::toStd(trimmedId));
        }
    }
    if (puid.isEmpty() || idList.empty()) {
        co_return Result<QString>::failure(receiveInvalidText);
    }
    Json body = Json::object();
    body["ids"] = std::move(idList);
    const QUrl url = forum_json_request::withQuery(
        m_client.apiConfig().liteApiPath(receivePath),
        {{QStringLiteral("puid"), puid}, {QStringLiteral("h5Nosign"), QStringLiteral("1")}});
    auto sending = forum_json_request::send(
        m_client, HttpRequest::post(url, json::dump(body), QByteArrayLiteral("application/json")));
    const Answer answer = co_await std::move(sending);
    if (const auto failure = failureOf(answer, receiveFailureText)) {
        co_return failed<QString>(*failure, answer);
    }
    // Collected coins change the balance, so the kept amount and any load begun before this point
    // are discarded.
    memory->forgetBalance();
    const QString message = messageOf(answer);
    // A bare "success" in any letter case, such as "SUCCESS", is no text for the user and is
    // replaced like an empty message; other messages are passed on.
    if (message.isEmpty() || message.compare(QLatin1String("success"), Qt::CaseInsensitive) == 0) {
        co_return Result<QString>::success(receiveSuccessText);
    }
    co_return Result<QString>::success(message);
}
