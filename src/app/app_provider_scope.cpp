/*
 * Registers in one AppContext the objects that the rest of the program looks up by type. Objects
 * that already exist in the session and the services go in as bare pointers and stay owned where
 * they are. Others go in as factories that read their own dependencies from the context, so a
 * factory may name a type that is registered further down. Derived controllers form a chain: the
 * session manager and the user profile feed the identity controller, which in turn feeds the
 * unread badges together with the settings. Work that the first frame does not need is handed to
 * FirstFrame.
 */
#include "app/app_provider_scope.h"

#include "app/app_services.h"
#include "app/app_session.h"
#include "auth/current_user_identity_resolver.h"
#include "auth/web_login_profile.h"
#include "data/local/app_database.h"
#include "services/composer/device_composer_image_picker_service.h"
#include "services/composer/device_composer_video_picker_service.h"
#include "services/composer/emotion_config_file_service.h"
#include "services/composer/video_upload_config_service.h"
#include "services/media/image_loader.h"
#include "services/media/media_save_service.h"
#include "services/media/video_address_resolver.h"
#include "services/mention/mention_light_service.h"
#include "services/mention/mention_reply_service.h"
#include "services/message/message_follower_list_service.h"
#include "services/message/unread_message_schema_service.h"
#include "services/private_message/private_message_detail_service.h"
#include "services/private_message/private_message_list_service.h"
#include "services/search/thread_search_service.h"
#include "services/thread/reply_light_action_service.h"
#include "services/thread/reply_light_record_service.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/reply_page_locator_service.h"
#include "services/thread/thread_collect_action_service.h"
#include "services/thread/thread_collect_status_service.h"
#include "services/thread/thread_detail_service.h"
#include "services/thread/thread_edit_notices.h"
#include "services/thread/thread_gift_service.h"
#include "services/thread/thread_list_service.h"
#include "services/thread/thread_recommend_action_service.h"
#include "services/thread/thread_reply_service.h"
#include "services/thread/thread_report_service.h"
#include "services/user_home/current_user_profile_http_service.h"
#include "services/user_home/user_home_service.h"
#include "services/vote/vote_service.h"
#include "userdata/pinned_thread_shortcut_store.h"
#include "userdata/preferences_store.h"
#include "userdata/thread_recommend_status_store.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/first_frame.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "viewModels/user/current_user_profile_view_model.h"
#include "widgets/common/file_dialog_picker.h"
#include "widgets/video/backend_video_duration_probe.h"

namespace {

// T is both the pointer's type and the type the object is registered under. Left to deduction, it
// follows the declared type of the member passed in, so changing that declaration also changes the
// type readers must ask for. Name T explicitly to register an object under a base class.
template <typename T>
void value(AppContext& context, T* object, const char* name)
{
    context.provideValue<T>(object, QString::fromLatin1(name));
}

} // namespace

// Nothing passed in is taken over. The context keeps pointers into the session and the services,
// and some factories hold a reference to the preferences, so all of these must outlive the
// context's use of them. Those factories can run long after this function has returned.
void populateAppContext(AppContext& context, AppSession& session, AppServices& services,
                        AppSettingsViewModel& settings, PreferencesStore& preferences,
                        FirstFrame& firstFrame)
{
    value(context, &firstFrame, "FirstFrame");
    value(context, &session, "AppSession");
    // The composer toolbar keeps the user's "不再显示" of its format warning there.
    value(context, &preferences, "PreferencesStore");
    // Registered as notifying, not as a plain value, because the identity controller below names
    // the session manager as a source and has to follow its changes.
    context.provideNotifying<AuthSessionManager>(session.authSessionManager.get(),
                                                 QStringLiteral("AuthSessionManager"));
    // Made when a login page first opens, so the web engine does not start with the program.
    context.provideLazy<WebLoginProfile>(
        [](AppContext& c) {
            // The endpoints are read when the profile is made, not when this function runs.
            return std::make_shared<WebLoginProfile>(c.read<AuthSessionManager>().endpoints());
        },
        QStringLiteral("WebLoginProfile"));
    value(context, session.httpClient.get(), "AppHttpClient");
    // The same client is registered a second time, under its interface. The explicit type argument
    // does this: deduction would give the type of the line above again. Readers of either type
    // share one client.
    value<HttpClient>(context, session.httpClient.get(), "HttpClient");
    value(context, services.appDatabase.get(), "AppDatabase");
    value(context, services.replyLightActionService.get(), "ReplyLightActionService");
    value(context, services.replyLightRecordService.get(), "ReplyLightRecordService");
    // This member is already a bare pointer, so it is passed without get(), unlike its neighbours,
    // which come out of an owning pointer.
    value(context, services.replyPageLocatorCacheService, "ReplyPageLocatorCacheService");
    value(context, services.threadDetailService.get(), "ThreadDetailService");
    value(context, services.threadGiftService.get(), "ThreadGiftService");
    value(context, services.threadCollectActionService.get(), "ThreadCollectActionService");
    value(context, services.threadCollectStatusService.get(), "ThreadCollectStatusService");
    value(context, services.threadRecommendActionService.get(), "ThreadRecommendActionService");
    value(context, services.threadReportService.get(), "ThreadReportService");
    value(context, services.replyPageLocatorService.get(), "ReplyPageLocatorService");
    value(context, services.threadListService.get(), "ThreadListService");
    value(context, services.threadSearchService.get(), "ThreadSearchService");
    value(context, services.threadReplyService.get(), "ThreadReplyService");
    // A saved edit reaches the thread's pages and the lists that show it.
    context.provideLazy<ThreadEditNotices>(
        [](AppContext&) { return std::make_shared<ThreadEditNotices>(); },
        QStringLiteral("ThreadEditNotices"));
    value(context, services.userHomeService.get(), "UserHomeService");
    value(context, services.currentUserProfileHttpService.get(), "CurrentUserProfileHttpService");
    value(context, services.privateMessageListService.get(), "PrivateMessageListService");
    value(context, services.privateMessageDetailService.get(), "PrivateMessageDetailService");
    value(context, services.mentionReplyService.get(), "MentionReplyService");
    value(context, services.mentionLightService.get(), "MentionLightService");
    value(context, services.voteService.get(), "VoteService");
    value(context, services.mediaSaveService.get(), "MediaSaveService");
    value(context, services.videoAddressResolver.get(), "VideoAddressResolver");
    value(context, services.imageLoader.get(), "ImageLoader");
    value(context, services.messageFollowerListService.get(), "MessageFollowerListService");
    value(context, services.unreadMessageSchemaService.get(), "UnreadMessageSchemaService");
    value(context, services.videoUploadConfigService.get(), "VideoUploadConfigService");
    // Read ahead for the new-post page; nobody waits for it, and its failure is of no interest.
    firstFrame.whenShown(&firstFrame, [service = services.videoUploadConfigService.get()] {
        // The callback captures the service's own pointer and not the reference to the services,
        // so only the service itself has to be alive when the first frame is shown.
        detach(service->getConfig(), nullptr,
               QStringLiteral("read the video upload configuration"));
    });

    context.provideLazy<EmotionConfigFileService>(
        [](AppContext& c) {
            // FilePicker is registered only after this entry. That works because the lookup is
            // inside the factory and not in this function's own run.
            return std::make_shared<EmotionConfigFileService>(c.read<FilePicker>());
        },
        QStringLiteral("EmotionConfigFileService"));
    // The file pickers of the composers: the desktop's open-file dialog, and a duration probe
    // on the context's video engine when it has one.
    context.provideLazy<FilePicker>(
        [](AppContext&) { return std::make_shared<FileDialogPicker>(); },
        QStringLiteral("FilePicker"));
    context.provideLazy<VideoDurationProbe>(
        [](AppContext& c) {
            // The video engine is the one optional dependency here. tryRead gives null when the
            // context has none, and the probe then receives a default-made factory instead of a
            // copy of the registered one.
            const VideoBackendFactory* engines = c.tryRead<VideoBackendFactory>();
            return std::make_shared<BackendVideoDurationProbe>(engines ? *engines
                                                                       : VideoBackendFactory{});
        },
        QStringLiteral("VideoDurationProbe"));
    context.provideLazy<ComposerImagePickerService>(
        [](AppContext& c) {
            return std::make_shared<DeviceComposerImagePickerService>(c.read<FilePicker>());
        },
        QStringLiteral("ComposerImagePickerService"));
    context.provideLazy<ComposerVideoPickerService>(
        [](AppContext& c) {
            // The video picker needs two entries, the file picker and the duration probe, so
            // making it can also cause the probe above to be made.
            return std::make_shared<DeviceComposerVideoPickerService>(c.read<FilePicker>(),
                                                                      c.read<VideoDurationProbe>());
        },
        QStringLiteral("ComposerVideoPickerService"));
    // This store is a process-wide instance and not a member of the services. The context only
    // makes it findable, so a second context would share the same statuses.
    value(context, &ThreadRecommendStatusStore::instance(), "ThreadRecommendStatusStore");
    // The one pinned thread; its load starts with the first reader.
    context.provideLazy<PinnedThreadShortcutStore>(
        [&preferences](AppContext&) {
            // The preferences are captured by reference and used when the store is made, which may
            // be much later than this call.
            return std::make_shared<PinnedThreadShortcutStore>(preferences);
        },
        QStringLiteral("PinnedThreadShortcutStore"));
    // The settings are a source of both the emotion catalogue and the unread badges below, hence
    // the notifying registration.
    context.provideNotifying<AppSettingsViewModel>(&settings,
                                                   QStringLiteral("AppSettingsViewModel"));
    // Derived entries come in two steps: the first function makes the controller without any
    // dependency, the second hands it what it reads from the context. The list after them names
    // the types whose changes matter to the second step. A changing type that is read there but
    // missing from the list would leave the controller with stale input.
    context.provideDerived<ComposerEmotionCatalogController>(
        [](AppContext&) { return std::make_shared<ComposerEmotionCatalogController>(); },
        [](ComposerEmotionCatalogController& controller, AppContext& c) {
            // Binding starts a load that is not waited for, so the catalogue may still be empty
            // when a reader first gets the controller.
            detach(controller.bindSettingsViewModel(c.read<AppSettingsViewModel>()), &controller,
                   QStringLiteral("load the emotion catalogue"));
        },
        {AppContext::source<AppSettingsViewModel>()},
        QStringLiteral("ComposerEmotionCatalogController"));
    context.provideLazy<CurrentUserProfileViewModel>(
        [&preferences](AppContext& c) {
            // Making the profile reads the session manager and the profile service, both
            // registered above, so neither may be removed without changing this factory.
            auto profile = std::make_shared<CurrentUserProfileViewModel>(
                c.read<AuthSessionManager>(), c.read<CurrentUserProfileHttpService>(), preferences);
            // The stored name is in the first frame; the forum is asked after it.
            profile->showStoredProfile();
            // The callback captures the bare pointer. A captured shared_ptr would keep the model
            // alive for as long as the callback is held.
            c.read<FirstFrame>().whenShown(profile.get(), [model = profile.get()] {
                detach(model->initialize(), model,
                       QStringLiteral("initialize the current user profile"));
            });
            return profile;
        },
        QStringLiteral("CurrentUserProfileViewModel"));
    // One resolver serves the whole process and, being static, outlives any context that points to
    // it.
    static const CurrentUserIdentityResolver resolver;
    // The cast is needed because the registration takes a pointer to non-const. The object itself
    // is const, so readers may call only its const members: writing to it through this pointer is
    // undefined behaviour.
    context.provideValue<CurrentUserIdentityResolver>(
        const_cast<CurrentUserIdentityResolver*>(&resolver),
        QStringLiteral("CurrentUserIdentityResolver"));
    context.provideDerived<CurrentUserIdentityController>(
        [](AppContext&) { return std::make_shared<CurrentUserIdentityController>(); },
        [](CurrentUserIdentityController& controller, AppContext& c) {
            // The resolver is read here but is not among the sources, because it is a constant
            // that never changes. The session manager and the profile do change, so both are
            // listed.
            controller.update(c.read<AuthSessionManager>(), c.read<CurrentUserProfileViewModel>(),
                              c.read<CurrentUserIdentityResolver>());
        },
        {AppContext::source<AuthSessionManager>(),
         AppContext::source<CurrentUserProfileViewModel>()},
        QStringLiteral("CurrentUserIdentityController"));
    context.provideDerived<UnreadMessageBadgeViewModel>(
        [](AppContext&) { return std::make_shared<UnreadMessageBadgeViewModel>(); },
        [](UnreadMessageBadgeViewModel& badges, AppContext& c) {
            // The counts start coming (and their timer running) after the first frame.
            c.read<FirstFrame>().whenShown(&badges, [&badges, &c] {
                // These lookups run inside the callback and not when it is queued, so the badges
                // get what the context holds at that moment. The context and the badges are
                // captured by reference and must both still exist then. The schema service is a
                // plain value and therefore not a source.
                badges.update(c.read<CurrentUserIdentityController>(),
                              c.read<UnreadMessageSchemaService>(), c.read<AppSettingsViewModel>());
            });
        },
        {AppContext::source<CurrentUserIdentityController>(),
         AppContext::source<AppSettingsViewModel>()},
        QStringLiteral("UnreadMessageBadgeViewModel"));
}
