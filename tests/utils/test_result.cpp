/*
 * Checks a result type that holds either a value or a failure message with an optional exception:
 * how it branches, compares and prints itself.
 */
#include "utils/result.h"

#include <QTest>

class TestResult final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whenDispatches()
    {
        const auto ok = Result<int>::success(3);
        const auto failed = Result<int>::failure(QStringLiteral("加载失败，请稍后重试。"));
        // Both callables return QString, so when gives the same type whichever branch runs.
        const auto onSuccess = [](int v) { return QString::number(v); };
        const auto onFailure = [](const QString& m, const std::exception_ptr&) { return m; };
        QCOMPARE(ok.when(onSuccess, onFailure), QStringLiteral("3"));
        QCOMPARE(failed.when(onSuccess, onFailure), QStringLiteral("加载失败，请稍后重试。"));
    }

    void equalityIgnoresTheError()
    {
        const auto a = Result<int>::failure(QStringLiteral("m"),
                                            std::make_exception_ptr(std::runtime_error("one")));
        const auto b = Result<int>::failure(QStringLiteral("m"));
        QCOMPARE(a, b);
        // Equal failures must hash alike, or a hash table would keep them as two entries; the
        // exception therefore stays out of both equality and hash.
        QCOMPARE(qHash(a.failureValue()), qHash(b.failureValue()));
        QVERIFY(a != Result<int>::failure(QStringLiteral("n")));
        QVERIFY(Result<int>::success(1) == Result<int>::success(1));
        QVERIFY(Result<int>::success(1) != Result<int>::success(2));
        // The kind counts too: a zero value and an empty message still differ.
        QVERIFY(Result<int>::success(0) != Result<int>::failure(QString()));
    }

    void textForm()
    {
        QCOMPARE(Result<int>::success(5).toString(), QStringLiteral("Success(5)"));
        QCOMPARE(Result<int>::failure(QStringLiteral("m")).toString(),
                 QStringLiteral("Failure(m)"));
        const auto withError = Result<int>::failure(
            QStringLiteral("m"), std::make_exception_ptr(std::runtime_error("boom")));
        // The what() text of the stored exception follows the message after a comma.
        QCOMPARE(withError.toString(), QStringLiteral("Failure(m, boom)"));
    }
};

QTEST_APPLESS_MAIN(TestResult)
#include "test_result.moc"
