/*
 * Checks the sentence that failureReason gives for an exception held in a std::exception_ptr. Each
 * row of reasons_data pairs one stored exception with the text expected for it, and reasons
 * compares the two. Most rows wrap an exception built on the spot, while the JSON rows use two
 * helpers that provoke a real library error and capture it.
 */
#include "models/strict_json_reading.h"
#include "network/failure_reason.h"
#include "network/http_response.h"
#include "network/http_status_exception.h"
#include "utils/json.h"
#include "utils/user_facing_exception.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The text ends where a value is due, so parse throws and the catch block keeps the exception. Had
// nothing been thrown, the null pointer returned would map to the unknown-error sentence and fail
// the row.
std::exception_ptr parserError()
{
    try {
        const Json value = Json::parse("{\"a\":");
        Q_UNUSED(value);
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// "[1]" parses without error; it is the lookup of key "a" in an array that throws, giving a
// different exception from the one in parserError.
std::exception_ptr typeError()
{
    try {
        const Json value = Json::parse("[1]").at("a");
        Q_UNUSED(value);
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

} // namespace

// QTest carries column values through the meta-type system, so addColumn and QFETCH need this
// declaration.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestFailureReason final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reasons_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("reason");
        const QString network = u"网络连接失败，请检查网络后重试。"_s;
        const QString unreadable = u"服务器返回的数据无法识别。"_s;
        QTest::newRow("too large")
            << std::make_exception_ptr(HttpTransportException(u"The answer is too large."_s))
            << network;
        QTest::newRow("too many redirects")
            << std::make_exception_ptr(HttpTransportException(u"Too many redirects."_s)) << network;
        QTest::newRow("decompression")
            << std::make_exception_ptr(HttpTransportException(u"Decompression failed."_s))
            << network;
        QTest::newRow("time-out") << std::make_exception_ptr(HttpTimeoutException())
                                  << HttpTimeoutException::userMessage;
        QTest::newRow("cancelled")
            << std::make_exception_ptr(HttpCancelledException()) << u"请求已取消。"_s;
        QTest::newRow("status") << std::make_exception_ptr(
                                       HttpStatusException(502, u"Bad gateway"_s))
                                << u"服务器返回了错误（HTTP 502），请稍后重试。"_s;
        QTest::newRow("parser") << parserError() << unreadable;
        QTest::newRow("JSON of another shape") << typeError() << unreadable;
        QTest::newRow("format") << std::make_exception_ptr(
                                       JsonFormatException("\"data\" is not a list"))
                                << unreadable;
        QTest::newRow("sentence for the user")
            << std::make_exception_ptr(UserFacingException(u"帖子已被删除"_s)) << u"帖子已被删除"_s;
        // "vector::at" stands for internal wording that must not reach the reader.
        QTest::newRow("anything else")
            << std::make_exception_ptr(std::runtime_error("vector::at")) << u"未知错误。"_s;
        QTest::newRow("nothing") << std::exception_ptr() << u"未知错误。"_s;
    }

    void reasons()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, reason);
        QCOMPARE(failureReason(error), reason);
    }
};

QTEST_GUILESS_MAIN(TestFailureReason)
#include "test_failure_reason.moc"
