#include "services/private_message/private_message_send_exception.h"
#include "services/private_message/private_message_send_service.h"
#include "support/fake_message_routes.h"
#include "support/scripted_answer.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"

#include <QTest>

namespace {

const QString kSendPath = QStringLiteral("/pcmapi/pc/space/v1/sendPm");
const QString kDefault = QStringLiteral("私信发送失败，请稍后重试。");

} // namespace

class TestPrivateMessageSendService final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        registerFakeMessageRoutes(m_forum.server(), m_forum.endpoints());
    }

    void cleanup()
    {
        FakeForumFixture::endRequests(m_forum.client());
        m_forum.reset();
        m_signedIn.reset();
    }

    // The answer ("forum": the fake forum's own) and what the send gives: "" for success, else
    // the sentence of its failure; `sent` says whether a request went out at all.
    void answers_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<qint64>("puid");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("sent");

        const QString hi = QStringLiteral("你好");
        QTest::newRow("the forum accepts")
            << hi << qint64(2201) << "forum" << QByteArray() << 200 << "" << true;
        QTest::newRow("code as text, internal code with blanks")
            << hi << qint64(2201) << "json"
            << QByteArray(R"({"code":" 1 ","internalCode":" PC000000 "})") << 200 << "" << true;
        QTest::newRow("code 1.0") << hi << qint64(2201) << "json"
                                  << QByteArray(R"({"code":1.0,"internalCode":"PC000000"})") << 200
                                  << "" << true;
        QTest::newRow("code 1.5") << hi << qint64(2201) << "json"
                                  << QByteArray(
                                         R"({"code":1.5,"internalCode":"PC000000","msg":"不行"})")
                                  << 200 << "不行" << true;
        QTest::newRow("code true")
            << hi << qint64(2201) << "json"
            << QByteArray(R"({"code":true,"internalCode":"PC000000"})") << 200 << kDefault << true;
        QTest::newRow("another internal code, with msg")
            << hi << qint64(2201) << "json"
            << QByteArray(R"({"code":1,"internalCode":"PC100001","msg":" 当前会话不可发信。 "})")
            << 200 << "当前会话不可发信。" << true;
        QTest::newRow("another internal code, blank msg")
            << hi << qint64(2201) << "json"
            << QByteArray(R"({"code":1,"internalCode":"PC100001","msg":"  "})") << 200 << kDefault
            << true;
        QTest::newRow("another internal code, no msg")
            << hi << qint64(2201) << "json" << QByteArray(R"({"code":1,"internalCode":7})") << 200
            << kDefault << true;
        QTest::newRow("no internal code") << hi << qint64(2201) << "json"
                                          << QByteArray(R"({"code":1})") << 200 << kDefault << true;
        QTest::newRow("msg as number")
            << hi << qint64(2201) << "json" << QByteArray(R"({"code":0,"msg":404})") << 200 << "404"
            << true;
        QTest::newRow("status 502") << hi << qint64(2201) << "json" << QByteArray("{}") << 502
                                    << "私信发送失败（502）。" << true;
        QTest::newRow("body not JSON")
            << hi << qint64(2201) << "text" << QByteArray("<html>") << 200 << kDefault << true;
        QTest::newRow("body a list")
            << hi << qint64(2201) << "json" << QByteArray("[1]") << 200 << kDefault << true;
        QTest::newRow("connection closed")
            << hi << qint64(2201) << "close" << QByteArray() << 200 << kDefault << true;
        QTest::newRow("no answer")
            << hi << qint64(2201) << "stall" << QByteArray() << 200 << kDefault << true;
        QTest::newRow("blank content") << QStringLiteral(" \n\t\u3000") << qint64(2201) << "forum"
                                       << QByteArray() << 200 << "请输入私信内容。" << false;
        QTest::newRow("puid 0") << hi << qint64(0) << "forum" << QByteArray() << 200
                                << "私信目标无效，暂时无法发送。" << false;
        QTest::newRow("puid 0 before blank content")
            << QString() << qint64(-5) << "forum" << QByteArray() << 200
            << "私信目标无效，暂时无法发送。" << false;
        QTest::newRow("a banned conversation")
            << hi << qint64(4404) << "forum" << QByteArray() << 200 << "当前会话不可发信。" << true;
    }

    void answers()
    {
        QFETCH(QString, content);
        QFETCH(qint64, puid);
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, result);
        QFETCH(bool, sent);

        if (kind == QLatin1String("forum")) {
            const auto state = registerFakeMessageRoutes(m_forum.server(), m_forum.endpoints());
            FakeMessageState::Conversation banned;
            banned.sid = 1;
            banned.puid = 4404;
            banned.isban = 1;
            state->conversations.append(banned);
        } else {
            queueScriptedAnswer(m_forum.server(), "POST", m_forum.endpoints().userSpaceHost,
                                kSendPath, kind, body, status);
        }
        PrivateMessageSendService service(m_forum.client());
        try {
            runTask(service.sendMessage(content, puid));
            QCOMPARE(QString(), result);
        } catch (const PrivateMessageSendException& failure) {
            QCOMPARE(failure.message(), result);
        }
        QCOMPARE(!m_forum.server().findRequests({}, kSendPath).isEmpty(), sent);
    }
};

QTEST_GUILESS_MAIN(TestPrivateMessageSendService)
#include "test_private_message_send_service.moc"
