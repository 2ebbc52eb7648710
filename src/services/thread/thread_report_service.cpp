/*
 * Sends a report about a thread or a reply and returns the forum's verdict as a Result. Both
 * public calls lead to report, which trims the inputs, turns incomplete ones away before any
 * request, posts the rest as JSON and reads code and message from the answer. Bad arguments, an
 * answer without an object and a code other than 200 come back as failed Results.
 */
#include "services/thread/thread_report_service.h"

#include "models/model_parsing.h"
#include "network/app_http_client.h"
#include "services/thread/forum_json_request.h"
#include "utils/text_rules.h"

QCoro::Task<Result<QString>> ThreadReportService::reportThread(QString content, QString tid,
                                                               QString topicId, QString type)
{
    // pid and its flag sit between content and tid here, and the texts are all QStrings, so a
    // swapped pair would still compile.
    return report(std::move(content), QString(), false, std::move(tid), std::move(topicId),
                  std::move(type));
}

QCoro::Task<Result<QString>> ThreadReportService::reportReply(QString content, QString pid,
                                                              QString tid, QString topicId,
                                                              QString type)
{
    return report(std::move(content), std::move(pid), true, std::move(tid), std::move(topicId),
                  std::move(type));
}

QCoro::Task<Result<QString>> ThreadReportService::report(QString content, QString pid,
                                                         bool pidRequired, QString tid,
                                                         QString topicId, QString type)
{
    // Trimming comes before the checks, so a text of spaces counts as empty, and the trimmed forms
    // are what is sent.
    content = text::trimmed(content);
    pid = text::trimmed(pid);
    tid = text::trimmed(tid);
    topicId = text::trimmed(topicId);
    type = text::trimmed(type);
    // The tid goes into the address, so it must be digits only.
    if (!text::isDigitsOnly(tid) || topicId.isEmpty() || type.isEmpty() || content.isEmpty() ||
        (pidRequired && pid.isEmpty())) {
        co_return Result<QString>::failure(invalidArgumentsText);
    }

    Json body = Json::object();
    body["tid"] = json::toStd(tid);
    body["topicId"] = json::toStd(topicId);
    body["type"] = json::toStd(type);
    // Sent for a thread report too, then as an empty string.
    body["pid"] = json::toStd(pid);
    body["content"] = json::toStd(content);
    const ForumEndpoints& endpoints = m_client.endpoints();
    const QUrl url = endpoints.url(endpoints.forumWebHost, QStringLiteral("/api/v2/threads/") +
                                                               tid + QStringLiteral("/report"));
    auto sending = forum_json_request::send(
        m_client, HttpRequest::post(url, json::dump(body), QByteArrayLiteral("application/json")));
    const forum_json_request::Answer answer = co_await std::move(sending);
    if (!answer.object) {
        // Passes the request's error along with the general text, so the caller keeps the cause.
        co_return Result<QString>::failure(failureText, answer.error);
    }
    const qint64 code = model_parsing::parseInt(json::member(*answer.object, "code"));
    const QString message =
        text::trimmed(model_parsing::parseString(json::member(*answer.object, "message")));
    if (code == 200) {
        co_return Result<QString>::success(message);
    }
    // The forum's own message wins; the general text fills in for an empty one.
    co_return Result<QString>::failure(message.isEmpty() ? failureText : message);
}
