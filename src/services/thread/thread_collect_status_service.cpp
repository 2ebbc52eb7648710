/*
 * Fetches the favourite state of one thread and turns the forum's answer into true, false or a
 * failure. It shares the lenient number parsing of ThreadCollectActionService, so statuses and
 * flags are read the same way in both. An unclear answer is reported as a failure and never as
 * "not a favourite".
 */
#include "services/thread/thread_collect_status_service.h"

#include "network/app_http_client.h"
#include "services/thread/forum_json_request.h"
#include "services/thread/thread_collect_action_service.h"
#include "utils/text_rules.h"

#include <array>

QCoro::Task<Result<bool>> ThreadCollectStatusService::getThreadCollectStatus(QString tid)
{
    tid = text::trimmed(tid);
    // A blank tid ends here, before a request is built.
    if (tid.isEmpty()) {
        co_return Result<bool>::failure(failureText);
    }
    const QUrl url = forum_json_request::withQuery(m_client.apiConfig().apiPath(statusPath),
                                                   {{QStringLiteral("tid"), tid}});
    auto sending = forum_json_request::send(m_client, HttpRequest::get(url));
    const forum_json_request::Answer answer = co_await std::move(sending);
    if (!answer.object) {
        // The underlying error goes along with the user's text, so the caller can still tell what
        // went wrong.
        co_return Result<bool>::failure(failureText, answer.error);
    }
    const Json& body = *answer.object;
    if (ThreadCollectActionService::parseInt(json::member(body, "status")) == 200) {
        const Json& data = json::member(body, "data");
        if (!data.is_object()) {
            co_return Result<bool>::failure(failureText);
        }
        // Only 1 and 0 count as answers. A missing flag, or a value such as 2, parses to none or
        // to another number and ends as the failure below.
        const std::optional<qint64> collected =
            ThreadCollectActionService::parseInt(json::member(data, "is_collect"));
        if (collected == 1) {
            co_return Result<bool>::success(true);
        }
        if (collected == 0) {
            co_return Result<bool>::success(false);
        }
        co_return Result<bool>::failure(failureText);
    }
    // Reached for any status other than 200; the forum's reason is shown if the error field holds
    // one, else the general text.
    co_return Result<bool>::failure(
        extractErrorMessage(json::member(body, "error")).value_or(failureText));
}

std::optional<QString> ThreadCollectStatusService::extractErrorMessage(const Json& error)
{
    if (error.is_string()) {
        return text::trimOrAbsent(json::toQString(error.get<std::string>()));
    }
    if (!error.is_object()) {
        return std::nullopt;
    }
    // The order is the priority. A blank text does not end the search: with a blank "message" and
    // "msg" set to "login", the result is "login".
    static constexpr std::array<std::string_view, 4> keys{"message", "msg", "text", "error"};
    for (const std::string_view key : keys) {
        const Json& value = json::member(error, key);
        if (value.is_string()) {
            if (auto message = text::trimOrAbsent(json::toQString(value.get<std::string>()))) {
                return message;
            }
        }
    }
    return std::nullopt;
}
