/*
 * Tests how ForumEndpoints::fromEnvironment chooses its endpoints. With the environment variable
 * unset it must equal production(); with the variable naming a file, that file is either read or
 * refused with a message. The variable belongs to the whole process, so cleanup unsets it after
 * each run.
 */
#include "network/forum_endpoints.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestForumEndpoints final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { qunsetenv(ForumEndpoints::environmentVariable); }

    void withoutTheVariableTheForumIsTheRealOne()
    {
        qunsetenv(ForumEndpoints::environmentVariable);
        const Result<ForumEndpoints> endpoints = ForumEndpoints::fromEnvironment();
        QVERIFY(endpoints.isSuccess());
        QCOMPARE(endpoints.data(), ForumEndpoints::production());
    }

    void namedFileIsReadOrRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("reason");
        QTest::newRow("endpoints") << QByteArray(R"({"scheme": "http", "forumDomain": "vizu.test",
                              "proxyHost": "127.0.0.1", "proxyPort": 8080})")
                                   << true << QString();
        QTest::newRow("missing file") << QByteArray() << false << QStringLiteral("无法读取");
        QTest::newRow("not json") << QByteArray("{scheme: http") << true
                                  << QStringLiteral("不是 JSON 对象");
        QTest::newRow("json array") << QByteArray("[]") << true << QStringLiteral("不是 JSON 对象");
        // The text is well-formed JSON of 12 + 71680 + 2 = 71694 bytes, so its length, not its
        // syntax, has to be what gets it refused.
        QTest::newRow("too large")
            << QByteArray(R"({"scheme": ")") + QByteArray(70 * 1024, 'a') + QByteArray(R"("})")
            << true << QStringLiteral("文件过大");
    }

    void namedFileIsReadOrRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QFETCH(QString, reason);
        // The directory is deleted when this object goes out of scope, so it has to outlive the
        // call to fromEnvironment. In the missing-file row it exists but stays empty.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("endpoints.json"));
        if (present) {
            // The inner scope closes the file, which flushes the content to disk before it is read
            // back.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        qputenv(ForumEndpoints::environmentVariable, path.toLocal8Bit());

        const Result<ForumEndpoints> endpoints = ForumEndpoints::fromEnvironment();
        // An empty reason marks the row expected to succeed. There forumDomain "vizu.test" must
        // yield the web host "bbs.vizu.test".
        if (reason.isEmpty()) {
            QVERIFY(endpoints.isSuccess());
            QCOMPARE(endpoints.data().forumWebHost, QStringLiteral("bbs.vizu.test"));
            QCOMPARE(endpoints.data().proxyPort, quint16(8080));
        } else {
            QVERIFY(endpoints.isFailure());
            // A refusal has to name the path as well as the cause.
            QVERIFY2(endpoints.message().contains(path), qPrintable(endpoints.message()));
            QVERIFY2(endpoints.message().contains(reason), qPrintable(endpoints.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestForumEndpoints)
#include "test_forum_endpoints.moc"
