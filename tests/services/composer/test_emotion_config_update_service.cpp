/*
 * Runs the emotion catalogue update against a fake forum server and checks both the outcome and
 * what is left on disk. Qt Test calls init before each test function and data row, so every run
 * gets a reset server, newly registered routes and its own temporary folder. updateMessage turns
 * the service's exception into its message, so the failure tests compare plain text; the success
 * test calls the service directly to see the path it returns.
 */
#include "services/composer/emotion_config_update_service.h"
#include "support/fake_emotion_routes.h"
#include "support/fake_forum_fixture.h"
#include "support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty, so this cannot tell a missing file from an empty
// one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestEmotionConfigUpdateService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    FakeEmotionRoutes m_routes;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString updateMessage(const QString& target)
    {
        EmotionConfigUpdateService service(m_forum.client());
        try {
            // Another exception type would leave this helper uncaught; a successful update gives a
            // null string, which matches none of the expected messages.
            runTask(service.updateFromRemote(target, m_routes.catalogUrl));
        } catch (const EmotionConfigUpdateException& failure) {
            return failure.message();
        }
        return QString();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_forum.reset();
        m_routes = registerFakeEmotionRoutes(m_forum.server(), m_forum.endpoints());
        // Replacing the pointer deletes the previous folder together with the files the last run
        // left in it.
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void writesTheCatalogueIntoANewFolder()
    {
        // Neither a nor b exists yet, so the service has to create both levels.
        const QString target = m_dir->filePath(QStringLiteral("a/b/emotions.json"));
        EmotionConfigUpdateService service(m_forum.client());
        // The path goes in with spaces around it and must come back, and be written to, without
        // them.
        QCOMPARE(runTask(service.updateFromRemote(
                     QStringLiteral("  ") + target + QStringLiteral(" "), m_routes.catalogUrl)),
                 target);
        QCOMPARE(readAll(target), m_routes.catalogBody());
        const auto request = m_forum.server().lastRequest(m_routes.catalogUrl.host());
        QVERIFY(request);
        // The escape \x2a is an asterisk, so the header ends in the wildcard media range.
        QCOMPARE(request->header("accept"), QByteArray("application/json, \x2a/\x2a"));
    }

    void failuresKeepTheFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("503") << "503"
                             << "下载表情配置文件失败（HTTP 503）。";
        QTest::newRow("html") << "html"
                              << "表情配置不是合法的 JSON。";
        QTest::newRow("empty categories") << "empty"
                                          << "表情配置中没有可用的分类或表情。";
        QTest::newRow("root list") << "list"
                                   << "表情配置根节点必须是对象。";
        QTest::newRow("local picture") << "local"
                                       << "表情配置解析失败。";
        QTest::newRow("stall") << "stall"
                               << "下载表情配置文件失败，请稍后重试。";
        QTest::newRow("over the cap") << "large"
                                      << "下载表情配置文件失败，请稍后重试。";
    }

    void failuresKeepTheFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        FakeHttpResponse answer = FakeHttpResponse::json("{}");
        if (kind == QLatin1String("503")) {
            // The body is the valid catalogue, so the failure has to come from the status alone.
            answer = FakeHttpResponse::json(m_routes.catalogBody(), 503);
        } else if (kind == QLatin1String("html")) {
            answer = FakeHttpResponse::html("<html><body>error</body></html>");
        } else if (kind == QLatin1String("empty")) {
            answer = FakeHttpResponse::json(R"({"categories":[]})");
        } else if (kind == QLatin1String("list")) {
            answer = FakeHttpResponse::json("[]");
        } else if (kind == QLatin1String("local")) {
            // In JSON \/ is an escaped slash, so the address decodes to one with the file scheme.
            answer = FakeHttpResponse::json(
                R"({"categories":[{"emotions":[{"url":"file:\/\/\/etc/passwd"}]}]})");
        } else if (kind == QLatin1String("stall")) {
            answer = FakeHttpResponse::stall();
        } else {
            // One byte over the limit. Any kind not named above also lands here.
            answer = FakeHttpResponse::json(
                QByteArray(EmotionConfigUpdateService::kMaxBodyBytes + 1, ' '));
        }
        m_forum.server().queueResponses("GET", m_routes.catalogUrl.host(),
                                        QStringLiteral("/api/emotions"), answer);
        const QString target = m_dir->filePath(QStringLiteral("emotions.json"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        // Closing flushes the old content to disk before the service touches the file.
        file.close();
        QCOMPARE(updateMessage(target), message);
        QCOMPARE(readAll(target), QByteArray("old"));
    }

    void blankTargetAndUnwritableFolder()
    {
        QCOMPARE(updateMessage(QStringLiteral("  ")),
                 QStringLiteral("请先设置自定义表情配置文件路径。"));
        // A file where the folder should be.
        const QString blocker = m_dir->filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The message names the folder that could not be created, not the file.
        QCOMPARE(updateMessage(blocker + QStringLiteral("/sub/emotions.json")),
                 QStringLiteral("无法创建表情配置文件目录：") + blocker + QStringLiteral("/sub"));
        // A folder where the file should be.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("taken.json")));
        const QString taken = m_dir->filePath(QStringLiteral("taken.json"));
        QCOMPARE(updateMessage(taken), QStringLiteral("无法写入表情配置文件：") + taken);
    }
};

QTEST_GUILESS_MAIN(TestEmotionConfigUpdateService)
#include "test_emotion_config_update_service.moc"
