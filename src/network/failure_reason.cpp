/*
 * Turns a stored exception into the sentence shown to the user by rethrowing it and letting the
 * catch clauses sort it by type.
 */
#include "network/failure_reason.h"

#include "models/strict_json_reading.h"
#include "network/http_response.h"
#include "network/http_status_exception.h"
#include "utils/json.h"
#include "utils/user_facing_exception.h"

QString failureReason(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it is answered before the try.
    if (!error) {
        return QStringLiteral("未知错误。");
    }
    // Time-out and cancellation are kinds of HttpTransportException, so their clauses must stay
    // ahead of it or they would get its sentence.
    try {
        std::rethrow_exception(error);
    } catch (const HttpTimeoutException&) {
        return HttpTimeoutException::userMessage;
    } catch (const HttpCancelledException&) {
        return QStringLiteral("请求已取消。");
    } catch (const HttpTransportException&) {
        return QStringLiteral("网络连接失败，请检查网络后重试。");
    } catch (const HttpStatusException& e) {
        return QStringLiteral("服务器返回了错误（HTTP %1），请稍后重试。").arg(e.statusCode());
    } catch (const JsonFormatException&) {
        return QStringLiteral("服务器返回的数据无法识别。");
    } catch (const Json::exception&) {
        return QStringLiteral("服务器返回的数据无法识别。");
    } catch (const UserFacingException& e) {
        return e.message();
    } catch (...) {
    }
    return QStringLiteral("未知错误。");
}
