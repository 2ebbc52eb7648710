/*
 * Sends the request that adds or removes a favourite and decides whether the forum really did it.
 * Both public methods go through submit and differ only in the path, the state expected back and
 * the fallback text. Success needs three things to agree: the outer status, the inner status and
 * the reported state. Every other answer becomes a failure with a message for the user.
 */
#include "services/thread/thread_collect_action_service.h"

#include "models/model_parsing.h"
#include "network/app_http_client.h"
#include "services/thread/forum_json_request.h"
#include "utils/text_rules.h"

#include <cmath>

namespace {

ThreadCollectActionResult failed(const QString& message)
{
    return ThreadCollectActionResult{ThreadCollectActionStatus::failure, message};
}

} // namespace

QString textForm(ThreadCollectActionStatus status)
{
    return status == ThreadCollectActionStatus::success
               ? QStringLiteral("ThreadCollectActionStatus.success")
               : QStringLiteral("ThreadCollectActionStatus.failure");
}

// Expects "1" back, the state of a thread that is now a favourite.
QCoro::Task<ThreadCollectActionResult> ThreadCollectActionService::collectThread(QString tid)
{
    return submit(collectPath, QStringLiteral("1"), collectFailureText, std::move(tid));
}

// Expects "0" back, the state of a thread that is no longer a favourite.
QCoro::Task<ThreadCollectActionResult> ThreadCollectActionService::uncollectThread(QString tid)
{
    return submit(uncollectPath, QStringLiteral("0"), uncollectFailureText, std::move(tid));
}

// The strings are taken by value because the coroutine still needs them after it suspends for the
// request.
QCoro::Task<ThreadCollectActionResult> ThreadCollectActionService::submit(QString path,
                                                                          QString expectedData,
                                                                          QString failureText,
                                                                          QString tid)
{
    const std::optional<qint64> number = model_parsing::parseIntegerLiteral(text::trimmed(tid));
    // Refused before any request: a tid that is no integer, or one below 1, gives the failure text
    // straight away.
    if (!number || *number < 1) {
        co_return failed(failureText);
    }
    // The body is built from the parsed number and not from the caller's text, so " 123 " is sent
    // as tid=123.
    const QByteArray body =
        forum_json_request::formBody({{QStringLiteral("tid"), QString::number(*number)}});
    auto sending = forum_json_request::send(
        m_client,
        HttpRequest::post(QUrl(m_client.apiConfig().apiPath(path)), body,
                          QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8")));
    const forum_json_request::Answer answer = co_await std::move(sending);
    if (!answer.object) {
        co_return failed(failureText);
    }
    const Json& result = json::member(*answer.object, "result");
    // The answer is nested: the outer status covers the call and result.status the action itself.
    // parseInt gives none for an unusable status, and none never equals 200.
    if (parseInt(json::member(*answer.object, "status")) != 200 || !result.is_object()) {
        co_return failed(failureText);
    }
    const Json& data = json::member(result, "data");
    const QString dataText = data.is_null() ? QString() : text::trimmed(json::textForm(data));
    // A status of 200 is not enough. If collecting reports "0", the thread did not reach the
    // wanted state and the call ends as a failure.
    if (parseInt(json::member(result, "status")) == 200 && dataText == expectedData) {
        co_return ThreadCollectActionResult{ThreadCollectActionStatus::success, std::nullopt};
    }
    // The forum's own message is preferred here; a missing, non-text or blank one gives way to the
    // failure text.
    const Json& msg = json::member(result, "msg");
    const std::optional<QString> message =
        msg.is_string() ? text::trimOrAbsent(json::toQString(msg.get<std::string>()))
                        : std::nullopt;
    co_return failed(message.value_or(failureText));
}

// Accepts the several forms a number can take in an answer, so 200, 200.0 and "200" all compare
// equal to 200, while 200.5 and true give none. ThreadCollectStatusService reads its fields
// through this as well.
std::optional<qint64> ThreadCollectActionService::parseInt(const Json& value)
{
    if (value.is_number_integer()) {
        return model_parsing::parseInt(value);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound lies below the largest qint64, about 9.22e18, so the cast cannot overflow; NaN
        // and infinity are stopped by the first test.
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e18) {
            return static_cast<qint64>(number);
        }
        return std::nullopt;
    }
    if (value.is_string()) {
        return model_parsing::parseIntegerLiteral(json::toQString(value.get<std::string>()));
    }
    return std::nullopt;
}
