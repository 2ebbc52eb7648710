/*
 * Assembles the services the thread composer works with from what the app context holds. Where the
 * network client, the session or another required object is missing, most builders return a
 * substitute service instead of a null pointer, while the edit page service and the edit notices
 * can stay null. Objects read from the context remain the context's own, and the services built
 * here refer to them, so the context's objects must outlive them. Where a service needs a helper
 * that nobody else owns, both are kept in one struct and the returned pointer shares ownership of
 * the whole.
 */
#include "viewModels/composer/thread_compose_default_services.h"

#include "auth/auth_session_manager.h"
#include "network/app_http_client.h"
#include "platform/file_picker.h"
#include "services/composer/composer_image_upload_service.h"
#include "services/composer/composer_video_picker_service.h"
#include "services/composer/device_composer_image_picker_service.h"
#include "services/composer/thread_edit_page_service.h"
#include "services/composer/thread_publish_service.h"
#include "services/composer/thread_video_upload_service.h"
#include "services/composer/video_upload_config_service.h"
#include "services/composer/vizu_thread_video_upload_service.h"
#include "services/composer/vote_create_service.h"
#include "services/thread/thread_edit_notices.h"
#include "services/vote/vizu_vote_create_service.h"
#include "userdata/preferences_store.h"
#include "utils/app_context.h"

namespace {

const QString kThreadPublishUnconfigured = QStringLiteral("主贴发送服务未配置。");
const QString kComposeTopicId = QStringLiteral("788");

// A picker service over a file picker it keeps.
struct OwnedPickerImageService {
    // Declared before the service because members are built in this order and destroyed in
    // reverse: the service is constructed from the picker and must go first.
    std::shared_ptr<FilePicker> picker;
    DeviceComposerImagePickerService service;

    // The picker must not be null, as it is dereferenced at once. The service is built from the
    // member, because the parameter is empty after the move.
    explicit OwnedPickerImageService(std::shared_ptr<FilePicker> filePicker)
        : picker(std::move(filePicker))
        , service(*picker)
    {}
};

} // namespace

// Takes the first that exists: a complete image picker service from the context, a file picker
// from the context, then the fallback. The fallback may be null only if one of the first two is
// present.
std::shared_ptr<ComposerImagePickerService>
buildComposerImagePicker(AppContext& context, std::shared_ptr<FilePicker> fallbackPicker)
{
    // The context's objects live as long as the program.
    if (auto* picker = context.tryRead<ComposerImagePickerService>()) {
        // The empty deleter keeps this pointer from destroying an object that belongs to the
        // context.
        return std::shared_ptr<ComposerImagePickerService>(picker, [](auto*) {});
    }
    if (auto* filePicker = context.tryRead<FilePicker>()) {
        return std::make_shared<DeviceComposerImagePickerService>(*filePicker);
    }
    auto owned = std::make_shared<OwnedPickerImageService>(std::move(fallbackPicker));
    // Points at the service but counts references on the whole struct, so the file picker lives as
    // long as the returned pointer.
    return std::shared_ptr<ComposerImagePickerService>(owned, &owned->service);
}

std::shared_ptr<ThreadVideoUploadService> buildComposerVideoUploadService(AppContext& context)
{
    AppHttpClient* client = context.tryRead<AppHttpClient>();
    AuthSessionManager* session = context.tryRead<AuthSessionManager>();
    VideoUploadConfigService* configs = context.tryRead<VideoUploadConfigService>();
    // All three are dereferenced below, so a single missing one is enough for the stub.
    if (!client || !session || !configs) {
        return std::make_shared<StubThreadVideoUploadService>();
    }
    // Stays null when the context has no video picker, and is passed on that way.
    std::shared_ptr<ComposerVideoPickerService> picker;
    if (auto* contextPicker = context.tryRead<ComposerVideoPickerService>()) {
        // The context's objects live as long as the program.
        picker = std::shared_ptr<ComposerVideoPickerService>(contextPicker, [](auto*) {});
    }
    return std::make_shared<VizuThreadVideoUploadService>(*session, *client, *configs,
                                                          std::move(picker));
}

namespace {

// The poll creation over an image upload of its own, which it keeps.
struct OwnedVoteCreateService {
    // Must stand before the service, which is constructed with a reference to this member.
    VizuComposerImageUploadService upload;
    VizuVoteCreateService service;

    OwnedVoteCreateService(AppHttpClient& client, AuthSessionManager& session,
                           VizuComposerImageUploadService::Options options)
        : upload(session, client, std::move(options))
        , service(client, upload)
    {}
};

} // namespace

// Accepts null for either pointer and then returns the service that does nothing.
std::shared_ptr<VoteCreateService>
buildComposerVoteCreateService(AppHttpClient* client, AuthSessionManager* session,
                               VizuComposerImageUploadService::Options uploadOptions)
{
    if (!client || !session) {
        return std::make_shared<NoopVoteCreateService>();
    }
    auto owned =
        std::make_shared<OwnedVoteCreateService>(*client, *session, std::move(uploadOptions));
    // As with the image picker, the pointer to the service keeps the struct alive, and with it the
    // upload the service uses.
    return std::shared_ptr<VoteCreateService>(owned, &owned->service);
}

ThreadComposeServices buildDefaultThreadComposeServices(AppContext& context,
                                                        std::shared_ptr<FilePicker> fallbackPicker)
{
    AppHttpClient* client = context.tryRead<AppHttpClient>();
    AuthSessionManager* session = context.tryRead<AuthSessionManager>();

    ThreadComposeServices services;
    if (client && session) {
        services.threadPublishService =
            std::make_shared<VizuThreadPublishService>(*client, *session);
    } else {
        services.threadPublishService =
            std::make_shared<UnavailableThreadPublishService>(kThreadPublishUnconfigured);
    }
    // Null checks for client and session are left to the builder. Poll pictures get an upload
    // service separate from the one for attachments below, with the same topic id.
    services.voteCreateService = buildComposerVoteCreateService(
        client, session, VizuComposerImageUploadService::Options{kComposeTopicId, {}});
    if (client && session) {
        services.imageUploadService = std::make_shared<VizuComposerImageUploadService>(
            *session, *client, VizuComposerImageUploadService::Options{kComposeTopicId, {}});
    } else {
        services.imageUploadService = std::make_shared<NoopComposerImageUploadService>();
    }
    services.videoUploadService = buildComposerVideoUploadService(context);
    // Needs the client but no session. Without a client it stays null, so users of it have to test
    // for that.
    if (client) {
        services.editPageService = std::make_shared<ThreadEditPageService>(*client);
    }
    services.imagePicker = buildComposerImagePicker(context, std::move(fallbackPicker));
    // Null when the context holds no notices.
    services.editNotices = context.tryRead<ThreadEditNotices>();
    return services;
}

// The result may be null and stays the property of the context.
PreferencesStore* composerPreferences(AppContext& context)
{
    return context.tryRead<PreferencesStore>();
}
