/*
 * Sends a recommend, its cancellation or a downvote of a thread as a JSON POST and reduces the
 * answer to a status and a message. The three public calls differ in the recommendStatus value and
 * the fallback text they give to submit. That method checks the tid, awaits the answer and lets
 * classify judge the object in it. A blank tid or an answer without an object becomes a failure
 * result, not an exception.
 */
#include "services/thread/thread_recommend_action_service.h"

#include "network/app_http_client.h"
#include "services/thread/forum_json_request.h"
#include "utils/text_rules.h"

namespace {

// Null becomes an empty string, which is what makes classify use its fallback texts.
QString trimmedText(const Json& value)
{
    return value.is_null() ? QString() : text::trimmed(json::textForm(value));
}

} // namespace

QString textForm(ThreadRecommendActionStatus status)
{
    switch (status) {
    case ThreadRecommendActionStatus::success:
        return QStringLiteral("ThreadRecommendActionStatus.success");
    case ThreadRecommendActionStatus::duplicate:
        return QStringLiteral("ThreadRecommendActionStatus.duplicate");
    // Leaves the switch so that the final return also serves a value outside the enumerators.
    case ThreadRecommendActionStatus::failure:
        break;
    }
    return QStringLiteral("ThreadRecommendActionStatus.failure");
}

QCoro::Task<ThreadRecommendActionResult> ThreadRecommendActionService::recommend(QString tid)
{
    return submit(QStringLiteral("1"), recommendFailureText, std::move(tid));
}

QCoro::Task<ThreadRecommendActionResult> ThreadRecommendActionService::cancelRecommend(QString tid)
{
    return submit(QStringLiteral("0"), cancelFailureText, std::move(tid));
}

QCoro::Task<ThreadRecommendActionResult> ThreadRecommendActionService::downvote(QString tid)
{
    return submit(QStringLiteral("-1"), downvoteFailureText, std::move(tid));
}

// The strings are taken by value because the coroutine still needs them after the caller's
// expression has ended.
QCoro::Task<ThreadRecommendActionResult>
ThreadRecommendActionService::submit(QString recommendStatus, QString failureText, QString tid)
{
    tid = text::trimmed(tid);
    // A blank tid is answered at once, with no request sent.
    if (tid.isEmpty()) {
        co_return ThreadRecommendActionResult{ThreadRecommendActionStatus::failure, failureText};
    }
    Json body = Json::object();
    body["fid"] = json::toStd(forumId);
    body["recommendStatus"] = json::toStd(recommendStatus);
    body["tid"] = json::toStd(tid);
    auto sending = forum_json_request::send(
        m_client,
        HttpRequest::post(QUrl(m_client.apiConfig().apiPath(recommendPath)), json::dump(body),
                          QByteArrayLiteral("application/json;charset=UTF-8")));
    const forum_json_request::Answer answer = co_await std::move(sending);
    if (!answer.object) {
        co_return ThreadRecommendActionResult{ThreadRecommendActionStatus::failure, failureText};
    }
    co_return classify(*answer.object, failureText);
}

ThreadRecommendActionResult ThreadRecommendActionService::classify(const Json& body,
                                                                   const QString& failureText)
{
    const QString returnCode = trimmedText(json::member(body, "returnCode"));
    const Json& code = json::member(body, "code");
    const QString msg = trimmedText(json::member(body, "msg"));
    // All three marks must agree: code 200 and returnCode "00000000" with msg "ok" still count as
    // failure, with "ok" as the message. is_number comes before the get, which throws for a
    // string.
    if (returnCode == QLatin1String("00000000") && code.is_number() && code.get<double>() == 200 &&
        msg == QLatin1String("success")) {
        return {ThreadRecommendActionStatus::success, QStringLiteral("success")};
    }
    if (returnCode == QLatin1String("OI022203")) {
        return {ThreadRecommendActionStatus::duplicate, msg.isEmpty() ? duplicateText : msg};
    }
    return {ThreadRecommendActionStatus::failure, msg.isEmpty() ? failureText : msg};
}
