#include "services/composer/composer_image_upload_service.h"
#include "services/private_message/private_message_detail_service.h"
#include "services/private_message/private_message_send_exception.h"
#include "services/private_message/private_message_send_service.h"
#include "support/fake_answer_gate.h"
#include "support/fake_message_routes.h"
#include "support/held_composer_media.h"
#include "support/signed_in_forum.h"
#include "support/task_runner.h"
#include "viewModels/message/private_message_detail_view_model.h"

#include <QTest>

namespace {

const QString kDetailPath = QStringLiteral("/pcmapi/pc/space/v1/pm/getPmDetail");
const QString kSendPath = QStringLiteral("/pcmapi/pc/space/v1/sendPm");
constexpr qint64 kPeer = 2201;

// Answers every upload at once with the address it is given.
class ScriptedImageUpload final : public ComposerImageUploadService {
public:
    std::optional<QString> remoteUrl;
    QList<ComposerAttachment> received;

    QCoro::Task<ComposerAttachment> uploadImage(ComposerAttachment attachment) override
    {
        received.append(attachment);
        attachment.uploadState = ComposerUploadState::uploaded;
        attachment.remoteUrl = remoteUrl;
        co_return attachment;
    }
};

// A conversation page answer with the messages given (pmid, content) and the flags.
FakeHttpResponse detailAnswer(const QList<std::pair<qint64, QString>>& messages, qint64 pageNum,
                              qint64 isEnd, qint64 isSystem = 0, qint64 isban = 0)
{
    Json list = Json::array();
    for (const auto& [pmid, content] : messages) {
        list.push_back(
            fakePrivateMessage(pmid, kPeer, content, 1765000000 + pmid, QStringLiteral("回复者")));
    }
    const Json page{{"pageNum", pageNum}, {"pageSize", 10},          {"total", 30},
                    {"isEnd", isEnd},     {"nextPage", pageNum + 1}, {"totalPage", 3}};
    return FakeHttpResponse::json(Json{{"data",
                                        {{"isSystem", isSystem},
                                         {"unread", 0},
                                         {"isban", isban},
                                         {"pmDetailList", list},
                                         {"loginPuid", 10086},
                                         {"page", page},
                                         {"interval", 0}}}});
}

QList<std::pair<qint64, QString>> numbered(qint64 first, qint64 last, const QString& content)
{
    QList<std::pair<qint64, QString>> out;
    for (qint64 pmid = first; pmid <= last; ++pmid) {
        out.append({pmid, content});
    }
    return out;
}

QList<qint64> pmids(const PrivateMessageDetailViewModel& model)
{
    QList<qint64> out;
    for (const SinglePrivateMessage& message : model.detail()->pmDetailList) {
        out.append(message.pmid);
    }
    return out;
}

} // namespace

class TestPrivateMessageDetailViewModel final : public QObject {
    Q_OBJECT

private:
    FakeForumFixture m_forum;
    std::unique_ptr<SignedInForum> m_signedIn;
    std::shared_ptr<FakeMessageState> m_state;
    std::unique_ptr<PrivateMessageDetailService> m_service;
    std::shared_ptr<ScriptedImageUpload> m_upload;
    std::shared_ptr<HeldImagePicker> m_picker;

    std::unique_ptr<PrivateMessageDetailViewModel> makeModel(bool withSendService = true)
    {
        std::shared_ptr<PrivateMessageSendService> send;
        if (withSendService) {
            send = std::make_shared<PrivateMessageSendService>(m_forum.client());
        }
        return std::make_unique<PrivateMessageDetailViewModel>(*m_service, send, m_upload, m_picker,
                                                               kPeer);
    }

    // The content of the conversation's newest message as the forum keeps it.
    QString lastStoredContent()
    {
        return QString::fromStdString(
            m_state->conversation(kPeer)->messages.last()["content"].get<std::string>());
    }

    qsizetype requests(const QString& path) const
    {
        return m_forum.server().findRequests({}, path).size();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_forum.start()); }

    void init()
    {
        m_signedIn = std::make_unique<SignedInForum>(m_forum);
        m_state = registerFakeMessageRoutes(m_forum.server(), m_forum.endpoints());
        FakeMessageState::Conversation conversation;
        conversation.sid = 7001;
        conversation.puid = kPeer;
        conversation.nickName = QStringLiteral("回复者");
        m_state->conversations.append(conversation);
        m_state->nextPmid = 1;
        for (int i = 1; i <= 25; ++i) {
            m_state->addMessage(m_state->conversations.last(), kPeer,
                                QStringLiteral("消息") + QString::number(i), 1765000000 + i);
        }
        m_service = std::make_unique<PrivateMessageDetailService>(m_forum.client());
        m_upload = std::make_shared<ScriptedImageUpload>();
        m_picker = std::make_shared<HeldImagePicker>();
    }

    void cleanup()
    {
        FakeForumFixture::endRequests(m_forum.client());
        m_forum.reset();
        m_service.reset();
        m_signedIn.reset();
    }

    // An older page comes before the loaded messages, and its copy of a message wins; the
    // flags are those of the last page.
    void mergeByPmid()
    {
        const auto model = makeModel();
        m_state->failNext(FakeMessageState::detailRoute,
                          detailAnswer(numbered(11, 20, QStringLiteral("旧")), 1, 0));
        runTask(model->init());
        QVERIFY(model->canSend());
        m_state->failNext(FakeMessageState::detailRoute,
                          detailAnswer(numbered(5, 11, QStringLiteral("新")) +
                                           numbered(8, 8, QStringLiteral("重复")),
                                       2, 1, 0, 1));
        runTask(model->loadMore());
        QCOMPARE(pmids(*model),
                 (QList<qint64>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
        QCOMPARE(model->detail()->pmDetailList.at(6).content, QStringLiteral("新"));
        QCOMPARE(model->detail()->pmDetailList.at(3).content, QStringLiteral("新"));
        QCOMPARE(model->detail()->pmDetailList.at(7).content, QStringLiteral("旧"));
        QVERIFY(model->isBanned());
        QVERIFY(!model->canSend());
        QVERIFY(model->hasReachedEnd());
        // A reload keeps page 1 only.
        runTask(model->refresh());
        QCOMPARE(pmids(*model), (QList<qint64>{16, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
        QCOMPARE(model->nextPage(), qint64(2));
        QVERIFY(!model->hasReachedEnd());
    }

    void sendChecks_data()
    {
        QTest::addColumn<bool>("withService");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<qint64>("isSystem");
        QTest::addColumn<qint64>("isban");
        QTest::addColumn<QString>("message");
        QTest::newRow("no send service first")
            << false << true << qint64(1) << qint64(1) << "私信发送服务未配置。";
        QTest::newRow("system before banned")
            << true << true << qint64(1) << qint64(1) << "系统消息暂不支持回复。";
        QTest::newRow("banned") << true << true << qint64(0) << qint64(1) << "当前会话不可发信。";
        QTest::newRow("not loaded yet")
            << true << false << qint64(0) << qint64(0) << "会话仍在加载中，请稍后再试。";
    }

    void sendChecks()
    {
        QFETCH(bool, withService);
        QFETCH(bool, loaded);
        QFETCH(qint64, isSystem);
        QFETCH(qint64, isban);
        QFETCH(QString, message);
        const auto model = makeModel(withService);
        if (loaded) {
            m_state->failNext(
                FakeMessageState::detailRoute,
                detailAnswer(numbered(1, 3, QStringLiteral("x")), 1, 1, isSystem, isban));
            runTask(model->init());
        }
        for (const bool picture : {false, true}) {
            try {
                if (picture) {
                    runTask(model->pickImageAndSend());
                } else {
                    runTask(model->sendText(QStringLiteral("你好")));
                }
                QFAIL("sent");
            } catch (const PrivateMessageSendException& failure) {
                QCOMPARE(failure.message(), message);
            }
            QCOMPARE(model->sendOperation(), PrivateMessageSendOperation::none);
        }
        QCOMPARE(requests(kSendPath), qsizetype(0));
        QVERIFY(m_picker->calls.isEmpty());
    }

    void blankTextAndMissingUpload()
    {
        const auto model = std::make_unique<PrivateMessageDetailViewModel>(
            *m_service, std::make_shared<PrivateMessageSendService>(m_forum.client()), nullptr,
            m_picker, kPeer);
        runTask(model->init());
        try {
            runTask(model->sendText(QStringLiteral(" \n ")));
            QFAIL("sent");
        } catch (const PrivateMessageSendException& failure) {
            QCOMPARE(failure.message(), QStringLiteral("请输入私信内容。"));
        }
        try {
            runTask(model->pickImageAndSend());
            QFAIL("sent");
        } catch (const ComposerImageUploadException& failure) {
            QCOMPARE(failure.message(), QStringLiteral("图片上传服务未配置。"));
        }
        QCOMPARE(model->sendOperation(), PrivateMessageSendOperation::none);
        QVERIFY(m_picker->calls.isEmpty());
    }

    // One send at a time, of either kind; a sent text shows after the reload of page 1.
    void sendsExcludeEachOther()
    {
        const auto model = makeModel();
        runTask(model->init());
        const auto gate = m_state->holdNext(FakeMessageState::sendRoute);
        QCoro::Task<bool> sending = model->sendText(QStringLiteral("  你好\n"));
        QCOMPARE(model->sendOperation(), PrivateMessageSendOperation::text);
        QVERIFY(!runTask(model->sendText(QStringLiteral("再来"))));
        QVERIFY(!runTask(model->pickImageAndSend()));
        QVERIFY(m_picker->calls.isEmpty());
        QTRY_COMPARE(requests(kSendPath), qsizetype(1));
        gate->release();
        QVERIFY(runTask(std::move(sending)));
        QCOMPARE(model->sendOperation(), PrivateMessageSendOperation::none);
        const SinglePrivateMessage& last = model->detail()->pmDetailList.last();
        QCOMPARE(last.content, QStringLiteral("你好"));
        QCOMPARE(last.puid, qint64(10086));
        QCOMPARE(requests(kDetailPath), qsizetype(2));

        QCoro::Task<bool> picking = model->pickImageAndSend();
        QCOMPARE(model->sendOperation(), PrivateMessageSendOperation::image);
        QCOMPARE(m_picker->calls.size(), qsizetype(1));
        QVERIFY(!runTask(model->sendText(QStringLiteral("你好"))));
        m_picker->cancel();
        QVERIFY(!runTask(std::move(picking)));
        QCOMPARE(model->sendOperation(), PrivateMessageSendOperation::none);
        QVERIFY(m_upload->received.isEmpty());
        QCOMPARE(requests(kSendPath), qsizetype(1));
    }

    // The uploaded address goes into the image tag escaped; only http and https are written.
    void pictureAddress_data()
    {
        QTest::addColumn<std::optional<QString>>("remoteUrl");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("failure");
        QTest::newRow("quote, ampersand and brackets")
            << std::optional(QStringLiteral(" https://pic.vizu.test/u/a\"b&c<d>.png "))
            << "<img src=\"https://pic.vizu.test/u/a&quot;b&amp;c&lt;d&gt;.png\"/>"
            << "";
        QTest::newRow("plain http") << std::optional(QStringLiteral("http://pic.vizu.test/1.gif"))
                                    << "<img src=\"http://pic.vizu.test/1.gif\"/>"
                                    << "";
        QTest::newRow("javascript") << std::optional(QStringLiteral("javascript:alert(1)")) << ""
                                    << "图片上传未返回可用地址。";
        QTest::newRow("file") << std::optional(QStringLiteral("file:///etc/passwd")) << ""
                              << "图片上传未返回可用地址。";
        QTest::newRow("blank") << std::optional(QStringLiteral("  ")) << ""
                               << "图片上传未返回可用地址。";
        QTest::newRow("none") << std::optional<QString>() << ""
                              << "图片上传未返回可用地址。";
    }

    void pictureAddress()
    {
        QFETCH(std::optional<QString>, remoteUrl);
        QFETCH(QString, content);
        QFETCH(QString, failure);
        const auto model = makeModel();
        runTask(model->init());
        m_upload->remoteUrl = remoteUrl;
        QCoro::Task<bool> sending = model->pickImageAndSend();
        QCOMPARE(m_picker->calls.size(), qsizetype(1));
        m_picker->pick(QStringLiteral("/tmp/猫.png"), QStringLiteral("猫.png"), 2048);
        try {
            QVERIFY(runTask(std::move(sending)));
            QVERIFY(failure.isEmpty());
            QCOMPARE(lastStoredContent(), content);
            QCOMPARE(model->detail()->pmDetailList.last().content, content);
        } catch (const ComposerImageUploadException& error) {
            QCOMPARE(error.message(), failure);
            QCOMPARE(requests(kSendPath), qsizetype(0));
        }
        QCOMPARE(model->sendOperation(), PrivateMessageSendOperation::none);
        const ComposerAttachment& attachment = m_upload->received.at(0);
        QVERIFY(attachment.id.startsWith(QLatin1String("private-message-image-")));
        QCOMPARE(attachment.type, ComposerAttachmentType::image);
        QCOMPARE(attachment.uploadState, ComposerUploadState::pending);
        QCOMPARE(attachment.label, QStringLiteral("猫.png"));
        QCOMPARE(attachment.localPath, std::optional(QStringLiteral("/tmp/猫.png")));
        QCOMPARE(attachment.bytes, std::optional<qint64>(2048));
        QVERIFY(!attachment.remoteUrl);
    }

    // A further page still on its way when a send reloads page 1 is dropped: merged behind the
    // new first page it would move the next page past the pages between them.
    void staleLoadMoreAfterSend()
    {
        const auto model = makeModel();
        runTask(model->init());
        const auto gate = m_state->holdNext(FakeMessageState::detailRoute);
        QCoro::Task<> more = model->loadMore();
        QTRY_COMPARE(requests(kDetailPath), qsizetype(2));
        QVERIFY(runTask(model->sendText(QStringLiteral("新消息"))));
        QCOMPARE(pmids(*model).size(), qsizetype(10));
        QCOMPARE(model->detail()->pmDetailList.last().content, QStringLiteral("新消息"));
        QVERIFY(!model->isLoading());
        gate->release();
        runTask(std::move(more));
        QCOMPARE(pmids(*model).size(), qsizetype(10));
        QCOMPARE(model->nextPage(), qint64(2));
        QVERIFY(!model->isLoading());
        runTask(model->loadMore());
        QCOMPARE(pmids(*model).size(), qsizetype(20));
    }

    // A failed load changes nothing but the busy flag and reaches the caller.
    // What the screen shows of a send: nothing for a blank draft, the check's own sentence for
    // a refused one, the general sentence for a failure that has none for the user.
    void screenSendOutcomes()
    {
        const auto model = makeModel();
        m_state->failNext(FakeMessageState::detailRoute,
                          detailAnswer(numbered(1, 3, QStringLiteral("x")), 1, 1, 1, 0));
        runTask(model->init());
        PrivateMessageSendOutcome outcome = runTask(model->submitText(QStringLiteral(" \n ")));
        QVERIFY(!outcome.sent);
        QVERIFY(!outcome.failureText);
        outcome = runTask(model->submitText(QStringLiteral("你好")));
        QCOMPARE(outcome.failureText, PrivateMessageDetailViewModel::systemConversationText);

        runTask(model->refresh());
        outcome = runTask(model->submitText(QStringLiteral(" 你好 ")));
        QVERIFY(outcome.sent);
        QCOMPARE(lastStoredContent(), QStringLiteral("你好"));

        QCoro::Task<PrivateMessageSendOutcome> picking = model->submitImage();
        QCOMPARE(model->sendOperation(), PrivateMessageSendOperation::image);
        m_picker->failPick();
        outcome = runTask(std::move(picking));
        QVERIFY(!outcome.sent);
        QCOMPARE(outcome.failureText, PrivateMessageDetailViewModel::sendImageFailureText);
        QCOMPARE(model->sendOperation(), PrivateMessageSendOperation::none);
    }

    void failedLoadKeepsDetail()
    {
        const auto model = makeModel();
        runTask(model->init());
        m_state->failNext(FakeMessageState::detailRoute, FakeHttpResponse::json("{}", 500));
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(model->loadMore()));
        QVERIFY(!model->isLoading());
        QCOMPARE(pmids(*model).size(), qsizetype(10));
        QCOMPARE(model->nextPage(), qint64(2));
    }

    void destroyedDuringLoad()
    {
        auto model = makeModel();
        const auto gate = m_state->holdNext(FakeMessageState::detailRoute);
        QCoro::Task<> loading = model->init();
        QTRY_COMPARE(requests(kDetailPath), qsizetype(1));
        model.reset();
        gate->release();
        runTask(std::move(loading));
    }

    // A send under way when the conversation closes still goes out; nothing reloads.
    void destroyedDuringSend()
    {
        auto model = makeModel();
        runTask(model->init());
        const auto gate = m_state->holdNext(FakeMessageState::sendRoute);
        QCoro::Task<bool> sending = model->sendText(QStringLiteral("再见"));
        QTRY_COMPARE(requests(kSendPath), qsizetype(1));
        model.reset();
        gate->release();
        QVERIFY(runTask(std::move(sending)));
        QCOMPARE(lastStoredContent(), QStringLiteral("再见"));
        QCOMPARE(requests(kDetailPath), qsizetype(1));

        // The same while a picture is picked.
        model = makeModel();
        runTask(model->init());
        m_upload->remoteUrl = QStringLiteral("https://pic.vizu.test/u/2.png");
        QCoro::Task<bool> picture = model->pickImageAndSend();
        model.reset();
        m_picker->pick(QStringLiteral("/tmp/2.png"), QStringLiteral("2.png"));
        QVERIFY(runTask(std::move(picture)));
        QCOMPARE(lastStoredContent(),
                 QStringLiteral("<img src=\"https://pic.vizu.test/u/2.png\"/>"));
    }
};

QTEST_GUILESS_MAIN(TestPrivateMessageDetailViewModel)
#include "test_private_message_detail_view_model.moc"
