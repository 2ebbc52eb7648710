#include "viewModels/message/private_message_detail_view_model.h"

#include "models/composer/composer_attachment.h"
#include "models/record_values.h"
#include "services/composer/composer_image_picker_service.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/private_message/private_message_detail_service.h"
#include "services/private_message/private_message_send_exception.h"
#include "services/private_message/private_message_send_service.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"
#include "viewModels/message/private_message_paging.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <chrono>

// What a send needs after its view model may have gone.
struct PrivateMessageDetailViewModel::SendContext {
    QPointer<PrivateMessageDetailViewModel> owner;
    std::shared_ptr<PrivateMessageSendService> sendService;
    qint64 puid = 0;
};

PrivateMessageDetailViewModel::PrivateMessageDetailViewModel(
    PrivateMessageDetailService& detailService,
    std::shared_ptr<PrivateMessageSendService> sendService,
    std::shared_ptr<ComposerImageUploadService> imageUploadService,
    std::shared_ptr<ComposerImagePickerService> imagePicker, qint64 puid, QObject* parent)
    : ChangeNotifier(parent)
    , m_detailService(detailService)
    , m_sendService(std::move(sendService))
    , m_imagePicker(std::move(imagePicker))
    , m_imageUploadService(std::move(imageUploadService))
    , m_puid(puid)
{}

PrivateMessageDetailViewModel::~PrivateMessageDetailViewModel() = default;

QCoro::Task<> PrivateMessageDetailViewModel::refresh()
{
    if (m_isLoading) {
        co_return;
    }
    auto fetching = fetchPage(1, true);
    co_await std::move(fetching);
}

QCoro::Task<> PrivateMessageDetailViewModel::loadMore()
{
    if (m_isLoading || m_hasReachedEnd) {
        co_return;
    }
    auto fetching = fetchPage(m_nextPage, false);
    co_await std::move(fetching);
}

QCoro::Task<> PrivateMessageDetailViewModel::fetchPage(qint64 page, bool reset)
{
    const quint64 generation = reset ? ++m_loadGeneration : m_loadGeneration;
    m_isLoading = true;
    m_loadingMore = !reset;
    notifyListeners();

    const QPointer<PrivateMessageDetailViewModel> self(this);
    std::optional<PrivateMessageDetail> answer;
    try {
        auto fetching = m_detailService.getDetail(page, m_puid);
        answer = co_await std::move(fetching);
    } catch (...) {
        if (!self || generation != m_loadGeneration) {
            co_return;
        }
        m_isLoading = false;
        notifyListeners();
        throw;
    }
    if (!self || generation != m_loadGeneration) {
        co_return;
    }

    const qsizetype received = answer->pmDetailList.size();
    QList<SinglePrivateMessage> messages;
    if (reset || !m_detail) {
        messages = std::move(answer->pmDetailList);
    } else {
        // The fetched page first; a loaded message that came again gives way to the new copy.
        QSet<qint64> fetched;
        fetched.reserve(received);
        QList<SinglePrivateMessage> fresh;
        fresh.reserve(received);
        for (SinglePrivateMessage& message : answer->pmDetailList) {
            if (!fetched.contains(message.pmid)) {
                fetched.insert(message.pmid);
                fresh.append(std::move(message));
            }
        }
        messages = std::move(m_detail->pmDetailList);
        messages.removeIf([&fetched](const SinglePrivateMessage& message) {
            return fetched.contains(message.pmid);
        });
        messages.reserve(messages.size() + fresh.size());
        for (qsizetype i = fresh.size(); i-- > 0;) {
            messages.prepend(std::move(fresh[i]));
        }
    }
    PrivateMessageDetail merged;
    merged.isSystem = answer->isSystem;
    merged.unread = answer->unread;
    merged.isban = answer->isban;
    merged.pmDetailList = std::move(messages);
    merged.loginPuid = answer->loginPuid;
    merged.page = answer->page;
    merged.interval = answer->interval;
    m_detail = std::move(merged);
    m_nextPage = private_message_paging::nextPageAfter(answer->page);
    m_hasReachedEnd = private_message_paging::reachedEnd(answer->page, received);
    m_isLoading = false;
    notifyListeners();
}

namespace {

// A send's outcome for the screen; what names the send in the log.
QCoro::Task<PrivateMessageSendOutcome> outcomeOf(QCoro::Task<bool> sending, QString generalText,
                                                 const char* what)
{
    try {
        co_return PrivateMessageSendOutcome{co_await std::move(sending), std::nullopt};
    } catch (const UserFacingException& error) {
        co_return PrivateMessageSendOutcome{false, error.message()};
    } catch (const std::exception& error) {
        qWarning().noquote() << "Failed to send" << what << ":" << error.what();
    }
    co_return PrivateMessageSendOutcome{false, generalText};
}

} // namespace

QCoro::Task<PrivateMessageSendOutcome> PrivateMessageDetailViewModel::submitText(QString draft)
{
    const QString text = text::trimmed(draft);
    if (text.isEmpty()) {
        return []() -> QCoro::Task<PrivateMessageSendOutcome> { co_return {}; }();
    }
    return outcomeOf(sendText(text), sendTextFailureText, "a private message");
}

QCoro::Task<PrivateMessageSendOutcome> PrivateMessageDetailViewModel::submitImage()
{
    return outcomeOf(pickImageAndSend(), sendImageFailureText, "a picture");
}

void PrivateMessageDetailViewModel::ensureSendAvailable() const
{
    if (!m_sendService) {
        throw PrivateMessageSendException(noSendServiceText);
    }
    if (isSystem()) {
        throw PrivateMessageSendException(systemConversationText);
    }
    if (isBanned()) {
        throw PrivateMessageSendException(bannedText);
    }
    if (!m_detail) {
        throw PrivateMessageSendException(stillLoadingText);
    }
}

std::shared_ptr<PrivateMessageDetailViewModel::SendContext>
PrivateMessageDetailViewModel::sendContext()
{
    return std::make_shared<SendContext>(SendContext{this, m_sendService, m_puid});
}

QCoro::Task<>
PrivateMessageDetailViewModel::sendPreparedContent(std::shared_ptr<SendContext> context,
                                                   QString content)
{
    // The checks ran when the send began; they run again while the conversation is shown.
    if (context->owner) {
        context->owner->ensureSendAvailable();
    }
    auto sending = context->sendService->sendMessage(std::move(content), context->puid);
    co_await std::move(sending);
    if (!context->owner) {
        co_return;
    }
    try {
        auto reloading = context->owner->fetchPage(1, true);
        co_await std::move(reloading);
    } catch (...) {
        // The message went out; a failed reload changes nothing of that.
    }
}

void PrivateMessageDetailViewModel::endSend(PrivateMessageSendOperation operation)
{
    if (m_sendOperation == operation) {
        m_sendOperation = PrivateMessageSendOperation::none;
        notifyListeners();
    }
}

QCoro::Task<bool> PrivateMessageDetailViewModel::sendText(QString text)
{
    const QString trimmedText = text::trimmed(text);
    if (trimmedText.isEmpty()) {
        throw PrivateMessageSendException(PrivateMessageSendService::emptyContentText);
    }
    if (m_sendOperation != PrivateMessageSendOperation::none) {
        co_return false;
    }
    m_sendOperation = PrivateMessageSendOperation::text;
    notifyListeners();

    const QPointer<PrivateMessageDetailViewModel> self(this);
    try {
        auto sending = sendPreparedContent(sendContext(), trimmedText);
        co_await std::move(sending);
    } catch (...) {
        if (self) {
            endSend(PrivateMessageSendOperation::text);
        }
        throw;
    }
    if (self) {
        endSend(PrivateMessageSendOperation::text);
    }
    co_return true;
}

QCoro::Task<bool> PrivateMessageDetailViewModel::pickImageAndSend()
{
    if (!m_imageUploadService) {
        throw ComposerImageUploadException(noUploadServiceText);
    }
    if (m_sendOperation != PrivateMessageSendOperation::none) {
        co_return false;
    }
    m_sendOperation = PrivateMessageSendOperation::image;
    notifyListeners();

    const QPointer<PrivateMessageDetailViewModel> self(this);
    bool sent = false;
    try {
        ensureSendAvailable();
        const std::shared_ptr<SendContext> context = sendContext();
        const std::shared_ptr<ComposerImagePickerService> picker = m_imagePicker;
        const std::shared_ptr<ComposerImageUploadService> upload = m_imageUploadService;

        auto picking = picker->pickImage();
        const std::optional<PickedComposerImage> picked = co_await std::move(picking);
        if (picked) {
            ComposerAttachment attachment;
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            attachment.id =
                attachmentIdPrefix +
                QString::number(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
            attachment.type = ComposerAttachmentType::image;
            attachment.uploadState = ComposerUploadState::pending;
            attachment.label = picked->name;
            attachment.localPath = picked->path;
            attachment.bytes = picked->sizeBytes;
            attachment.progress = 0;

            auto uploading = upload->uploadImage(std::move(attachment));
            const ComposerAttachment uploaded = co_await std::move(uploading);
            const QString url = text::trimmed(uploaded.remoteUrl.value_or(QString()));
            if (url.isEmpty() || !record_values::webAddress(url)) {
                throw ComposerImageUploadException(noUploadAddressText);
            }
            auto sending = sendPreparedContent(context, imageTag(url));
            co_await std::move(sending);
            sent = true;
        }
    } catch (...) {
        if (self) {
            endSend(PrivateMessageSendOperation::image);
        }
        throw;
    }
    if (self) {
        endSend(PrivateMessageSendOperation::image);
    }
    co_return sent;
}

QString PrivateMessageDetailViewModel::imageTag(const QString& url)
{
    QString escaped = url;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return QStringLiteral("<img src=\"") + escaped + QStringLiteral("\"/>");
}
