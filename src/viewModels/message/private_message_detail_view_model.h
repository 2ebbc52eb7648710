#pragma once

#include "models/private_message/private_message_detail.h"
#include "utils/change_notifier.h"
#include "viewModels/message/private_message_send_operation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ComposerImagePickerService;
class ComposerImageUploadService;
class PrivateMessageDetailService;
class PrivateMessageSendService;

// One conversation with another user: its pages, newest first, and the sending of texts and
// pictures into it.
//
// Loading. refresh() (and init()) loads page 1 afresh, dropping older pages; loadMore() adds
// the next older page. Both return at once while a load runs, loadMore() also at the end. The
// messages of a further page come before the loaded ones, and of two copies of a message (by
// pmid) the newly fetched one wins. nextPage() and the end follow the page block as in the
// conversation list. A failed load changes nothing but isLoading() and passes its error on.
// Every reload raises a load generation: the answer of a load that began before it is dropped
// (it would put an old page behind the new first page), and isLoading() belongs to the newest
// load. An answer that arrives after the view model is gone is dropped too.
//
// Sending. One send runs at a time (sendOperation()); a second one answers false. The checks,
// in order: a send service, not a system conversation, not banned, the first page loaded; each
// fails with its PrivateMessageSendException. After the forum accepted a message, page 1 is
// reloaded (even while a load runs; a failure of that reload is ignored). A send under way
// when the view model goes still completes, keeping the services it needs alive; it shows
// nothing and reloads nothing.
//
// Pictures. pickImageAndSend() picks a file, uploads it and sends an image tag whose address,
// which must be http or https, is escaped for an HTML attribute; the picked path follows the
// composer's local-file rules (the upload service checks them).
// What a send asked for on the screen came to: sent, or the sentence to show. Neither when the
// draft was blank, another send ran or the picker was cancelled.
struct PrivateMessageSendOutcome {
    bool sent = false;
    std::optional<QString> failureText;
};

class PrivateMessageDetailViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static constexpr int pageSize = 10;
    static inline const QString noSendServiceText = QStringLiteral("私信发送服务未配置。");
    static inline const QString systemConversationText = QStringLiteral("系统消息暂不支持回复。");
    static inline const QString bannedText = QStringLiteral("当前会话不可发信。");
    static inline const QString stillLoadingText = QStringLiteral("会话仍在加载中，请稍后再试。");
    static inline const QString noUploadServiceText = QStringLiteral("图片上传服务未配置。");
    static inline const QString noUploadAddressText = QStringLiteral("图片上传未返回可用地址。");
    static inline const QString attachmentIdPrefix = QStringLiteral("private-message-image-");
    static inline const QString sendTextFailureText = QStringLiteral("私信发送失败，请稍后重试。");
    static inline const QString sendImageFailureText = QStringLiteral("图片发送失败，请稍后重试。");

    // The detail service must outlive the view model; the others are shared with the sends
    // under way. No send service: every send fails its first check. No upload service: a
    // picture send fails before anything else. The picker must be given.
    PrivateMessageDetailViewModel(PrivateMessageDetailService& detailService,
                                  std::shared_ptr<PrivateMessageSendService> sendService,
                                  std::shared_ptr<ComposerImageUploadService> imageUploadService,
                                  std::shared_ptr<ComposerImagePickerService> imagePicker,
                                  qint64 puid, QObject* parent = nullptr);
    ~PrivateMessageDetailViewModel() override;

    qint64 puid() const { return m_puid; }
    // The messages of all pages loaded, with the flags, page block and interval of the last.
    const std::optional<PrivateMessageDetail>& detail() const { return m_detail; }
    bool isLoading() const { return m_isLoading; }
    // The load under way is of an older page (loadMore()).
    bool isLoadingMore() const { return m_isLoading && m_loadingMore; }
    PrivateMessageSendOperation sendOperation() const { return m_sendOperation; }
    bool hasReachedEnd() const { return m_hasReachedEnd; }
    qint64 nextPage() const { return m_nextPage; }

    bool isSystem() const { return m_detail && m_detail->isSystem != 0; }
    bool unread() const { return m_detail && m_detail->unread != 0; }
    bool isBanned() const { return m_detail && m_detail->isban != 0; }
    bool canSend() const { return m_detail && !isSystem() && !isBanned(); }

    QCoro::Task<> init() { return refresh(); }
    QCoro::Task<> refresh();
    QCoro::Task<> loadMore();

    // True when sent, false while another send runs; fails with PrivateMessageSendException.
    QCoro::Task<bool> sendText(QString text);
    // True when sent, false while another send runs or when the picker was cancelled; fails with
    // ComposerImageUploadException or PrivateMessageSendException.
    QCoro::Task<bool> pickImageAndSend();

    // The screen's sends: the draft trimmed (a blank one sends nothing), and a failure turned
    // into the sentence to show (the exception's own for the user, else a general one).
    QCoro::Task<PrivateMessageSendOutcome> submitText(QString draft);
    QCoro::Task<PrivateMessageSendOutcome> submitImage();

    // The image tag of an uploaded picture's address (escaped for the attribute).
    static QString imageTag(const QString& url);

private:
    struct SendContext;

    QCoro::Task<> fetchPage(qint64 page, bool reset);
    // Throws the first failing check's exception.
    void ensureSendAvailable() const;
    static QCoro::Task<> sendPreparedContent(std::shared_ptr<SendContext> context, QString content);
    std::shared_ptr<SendContext> sendContext();
    void endSend(PrivateMessageSendOperation operation);

    PrivateMessageDetailService& m_detailService;
    std::shared_ptr<PrivateMessageSendService> m_sendService;
    std::shared_ptr<ComposerImagePickerService> m_imagePicker;
    std::shared_ptr<ComposerImageUploadService> m_imageUploadService;
    qint64 m_puid = 0;
    std::optional<PrivateMessageDetail> m_detail;
    bool m_isLoading = false;
    bool m_loadingMore = false;
    PrivateMessageSendOperation m_sendOperation = PrivateMessageSendOperation::none;
    bool m_hasReachedEnd = false;
    qint64 m_nextPage = 1;
    quint64 m_loadGeneration = 0;
};
