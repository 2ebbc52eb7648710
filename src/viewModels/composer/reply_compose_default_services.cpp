/*
 * Assembles the services of a reply composer from what the context holds. The client and the
 * session are looked up once, without requiring either, and their presence decides between the
 * network implementations and the stand-bys.
 */
#include "viewModels/composer/reply_compose_default_services.h"

#include "auth/auth_session_manager.h"
#include "network/app_http_client.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/thread_publish_service.h"
#include "utils/app_context.h"
#include "utils/text_rules.h"
#include "viewModels/composer/thread_compose_default_services.h"

namespace {

const QString kReplyWithoutTid = QStringLiteral("当前回复缺少 tid，暂时无法发送。");
const QString kReplyPublishUnconfigured = QStringLiteral("回复发送服务未配置。");

} // namespace

ReplyComposeServices buildDefaultReplyComposeServices(AppContext& context, const QString& tid,
                                                      const std::optional<QString>& quotePid,
                                                      std::shared_ptr<FilePicker> fallbackPicker)
{
    AppHttpClient* client = context.tryRead<AppHttpClient>();
    AuthSessionManager* session = context.tryRead<AuthSessionManager>();
    const QString threadId = text::trimmed(tid);
    // Shared by the poll creation and the image upload. It keeps tid untrimmed, so " 12 " stays as
    // it is here while the publisher gets "12".
    VizuComposerImageUploadService::Options uploadOptions{std::nullopt, tid};

    ReplyComposeServices services;
    // Tested before the client and session, so a blank thread id is reported as such even when
    // those are missing too.
    if (threadId.isEmpty()) {
        services.publishService =
            std::make_shared<UnavailableReplyPublishService>(kReplyWithoutTid);
    } else if (client && session) {
        // The publisher refuses a tid or a quoted pid that is not digits before any request.
        services.publishService =
            std::make_shared<VizuReplyPublishService>(*session, *client, quotePid, threadId);
    } else {
        services.publishService =
            std::make_shared<UnavailableReplyPublishService>(kReplyPublishUnconfigured);
    }
    // Either pointer may be null here; the choice of a stand-by is left to the builder.
    services.voteCreateService = buildComposerVoteCreateService(client, session, uploadOptions);
    services.videoUploadService = buildComposerVideoUploadService(context);
    if (client && session) {
        services.imageUploadService =
            std::make_shared<VizuComposerImageUploadService>(*session, *client, uploadOptions);
    } else {
        services.imageUploadService = std::make_shared<NoopComposerImageUploadService>();
    }
    services.imagePicker = buildComposerImagePicker(context, std::move(fallbackPicker));
    return services;
}
