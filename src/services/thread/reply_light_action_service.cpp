#include "services/thread/reply_light_action_service.h"

#include "network/app_http_client.h"
#include "services/thread/forum_json_request.h"
#include "utils/text_rules.h"

#include <cmath>

namespace {

ReplyLightActionResult done(ReplyLightActionStatus status, std::optional<QString> message = {})
{
    return ReplyLightActionResult{status, std::move(message)};
}

ReplyLightActionResult failed(const QString& message)
{
    return done(ReplyLightActionStatus::failure, message);
}

QString errorText(const Json& body)
{
    const Json& error = json::member(body, "error");
    if (!error.is_object()) {
        return {};
    }
    const Json& text = json::member(error, "text");
    return text.is_null() ? QString() : text::trimmed(json::textForm(text));
}

std::optional<qint64> errorId(const Json& body)
{
    const Json& id = json::member(json::member(body, "error"), "id");
    if (id.is_number_integer()) {
        return id.get<qint64>();
    }
    if (id.is_number_float() && std::isfinite(id.get<double>()) &&
        std::abs(id.get<double>()) < 9.0e18) {
        return static_cast<qint64>(std::trunc(id.get<double>()));
    }
    return std::nullopt;
}

bool isNumberEqualTo(const Json& value, double expected, bool truncate)
{
    if (!value.is_number()) {
        return false;
    }
    const double number = value.get<double>();
    return (truncate ? std::trunc(number) : number) == expected;
}

} // namespace

QString textForm(ReplyLightActionStatus status)
{
    switch (status) {
    case ReplyLightActionStatus::success:
        return QStringLiteral("ReplyLightActionStatus.success");
    case ReplyLightActionStatus::alreadyLighted:
        return QStringLiteral("ReplyLightActionStatus.alreadyLighted");
    case ReplyLightActionStatus::notLighted:
        return QStringLiteral("ReplyLightActionStatus.notLighted");
    case ReplyLightActionStatus::alreadyUnlighted:
        return QStringLiteral("ReplyLightActionStatus.alreadyUnlighted");
    case ReplyLightActionStatus::failure:
        break;
    }
    return QStringLiteral("ReplyLightActionStatus.failure");
}

QCoro::Task<ReplyLightActionResult> ReplyLightActionService::lightReply(QString pid, QString puid,
                                                                        QString tid)
{
    return submit(Action::light, std::move(pid), std::move(puid), std::move(tid));
}

QCoro::Task<ReplyLightActionResult> ReplyLightActionService::unlightReply(QString pid, QString puid,
                                                                          QString tid)
{
    return submit(Action::unlight, std::move(pid), std::move(puid), std::move(tid));
}

QCoro::Task<ReplyLightActionResult> ReplyLightActionService::cancelLight(QString pid, QString puid,
                                                                         QString tid)
{
    return submit(Action::cancelLight, std::move(pid), std::move(puid), std::move(tid));
}

QCoro::Task<ReplyLightActionResult> ReplyLightActionService::submit(Action action, QString pid,
                                                                    QString puid, QString tid)
{
    const QString& failureText = action == Action::light     ? lightFailureText
                                 : action == Action::unlight ? unlightFailureText
                                                             : cancelLightFailureText;
    pid = text::trimmed(pid);
    puid = text::trimmed(puid);
    tid = text::trimmed(tid);
    if (pid.isEmpty() || puid.isEmpty() || tid.isEmpty()) {
        co_return failed(failureText);
    }

    HttpRequest request;
    if (action == Action::cancelLight) {
        Json body = Json::object();
        body["fid"] = json::toStd(forumId);
        body["pid"] = json::toStd(pid);
        body["puid"] = json::toStd(puid);
        body["tid"] = json::toStd(tid);
        request =
            HttpRequest::post(QUrl(m_client.apiConfig().apiPath(cancelLightPath)), json::dump(body),
                              QByteArrayLiteral("application/json;charset=UTF-8"));
    } else {
        const QString& path = action == Action::light ? lightPath : unlightPath;
        const QByteArray body = forum_json_request::formBody({{QStringLiteral("tid"), tid},
                                                              {QStringLiteral("fid"), forumId},
                                                              {QStringLiteral("pid"), pid},
                                                              {QStringLiteral("puid"), puid}});
        request = HttpRequest::post(
            QUrl(m_client.apiConfig().apiPath(path)), body,
            QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8"));
    }

    auto sending = forum_json_request::send(m_client, std::move(request));
    const forum_json_request::Answer answer = co_await std::move(sending);
    if (!answer.object) {
        co_return failed(failureText);
    }
    switch (action) {
    case Action::light:
        co_return classifyLight(*answer.object);
    case Action::unlight:
        co_return classifyUnlight(*answer.object);
    case Action::cancelLight:
        break;
    }
    co_return classifyCancelLight(*answer.object);
}

ReplyLightActionResult ReplyLightActionService::classifyLight(const Json& body)
{
    const QString error = errorText(body);
    if (error.contains(QStringLiteral("已经点亮过"))) {
        return done(ReplyLightActionStatus::alreadyLighted, error);
    }
    if (isNumberEqualTo(json::member(body, "status"), 200, true)) {
        return done(ReplyLightActionStatus::success);
    }
    return failed(error.isEmpty() ? lightFailureText : error);
}

ReplyLightActionResult ReplyLightActionService::classifyUnlight(const Json& body)
{
    const QString error = errorText(body);
    if (errorId(body) == 6 || error.contains(QStringLiteral("已经点灭过"))) {
        return done(ReplyLightActionStatus::alreadyUnlighted,
                    error.isEmpty() ? alreadyUnlightedText : error);
    }
    if (isNumberEqualTo(json::member(body, "status"), 200, true)) {
        return done(ReplyLightActionStatus::success);
    }
    return failed(error.isEmpty() ? unlightFailureText : error);
}

ReplyLightActionResult ReplyLightActionService::classifyCancelLight(const Json& body)
{
    const QString error = errorText(body);
    if (error.contains(QStringLiteral("请先点亮后再操作"))) {
        return done(ReplyLightActionStatus::notLighted, error);
    }
    const Json& msg = json::member(body, "msg");
    const QString message = msg.is_null() ? QString() : text::trimmed(json::textForm(msg));
    if (isNumberEqualTo(json::member(body, "code"), 1, false) &&
        message == QLatin1String("SUCCESS")) {
        return done(ReplyLightActionStatus::success);
    }
    return failed(error.isEmpty() ? cancelLightFailureText : error);
}
