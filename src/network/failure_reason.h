#pragma once

#include <QString>

#include <exception>

// Why a forum request failed, as the user reads it: always a Chinese sentence, never the text
// of a network, HTTP or parser error (those belong in the log, see describeException).
// - HttpTimeoutException: its own sentence; HttpCancelledException: "请求已取消。";
// - any other HttpTransportException: "网络连接失败，请检查网络后重试。";
// - HttpStatusException: "服务器返回了错误（HTTP <status>），请稍后重试。";
// - JsonFormatException and every JSON parser error: "服务器返回的数据无法识别。";
// - UserFacingException: its message;
// - anything else, or no error: "未知错误。".
QString failureReason(const std::exception_ptr& error);
