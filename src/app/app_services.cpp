/*
 * Assembles the program's long-lived services around one AppHttpClient. bootstrap is a coroutine
 * that suspends twice: for the locate cache before anything is built, and for the video upload
 * configuration once the first few services exist. Most services need just the client; the reply
 * light records also need the database, and the page locator needs the locate cache and the thread
 * detail service. Two services read the user's settings through callbacks instead of receiving
 * fixed values. The finished set is handed to the caller as one owning pointer.
 */
#include "app/app_services.h"

#include "data/local/app_database.h"
#include "data/local/reply_light_record_dao.h"
#include "network/app_http_client.h"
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
#include "services/thread/thread_gift_service.h"
#include "services/thread/thread_list_service.h"
#include "services/thread/thread_recommend_action_service.h"
#include "services/thread/thread_reply_service.h"
#include "services/thread/thread_report_service.h"
#include "services/user_home/current_user_profile_http_service.h"
#include "services/user_home/user_home_service.h"
#include "services/vote/vote_crop_temp_file_service.h"
#include "services/vote/vote_service.h"
#include "utils/detach.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QStandardPaths>

// Both are defined here because the header only forward-declares the services, and unique_ptr
// needs their complete types to destroy them.
AppServices::AppServices() = default;
AppServices::~AppServices() = default;

// The client, the cache and the settings come in by reference and are used after suspensions, so
// the caller must keep them alive until the task ends. The options are taken by value and live in
// the coroutine frame. An exception from either awaited call reaches the caller, and the services
// built so far are destroyed.
QCoro::Task<std::unique_ptr<AppServices>>
AppServices::bootstrap(AppHttpClient& client, ReplyPageLocatorCacheService& replyLocateCache,
                       AppSettingsViewModel& settings, AppServicesOptions options)
{
    co_await replyLocateCache.ensureInitialized();

    // Members are destroyed in reverse order of declaration, not of creation here: appDatabase,
    // declared first, goes last, after the record service that uses its DAO.
    auto services = std::make_unique<AppServices>();
    // The file is opened by the first query, not here.
    services->appDatabase = options.databasePath.isEmpty()
                                ? std::make_unique<AppDatabase>()
                                : std::make_unique<AppDatabase>(options.databasePath);
    // Built early because the page locator further down dereferences this pointer.
    services->threadDetailService = std::make_unique<ThreadDetailService>(client);

    // The callbacks copy this pointer and not a setting's value, so each call sees the settings as
    // they are at that moment. The settings model must therefore outlive the services.
    AppSettingsViewModel* settingsModel = &settings;
    // The setting is a plain number of hours: 6 becomes std::chrono::hours(6).
    services->videoUploadConfigService = std::make_unique<VideoUploadConfigService>(
        client,
        [settingsModel] {
            return std::chrono::hours(
                settingsModel->settings().videoUploadConfigRefreshIntervalHours());
        },
        options.secureStore);
    co_await services->videoUploadConfigService->ensureInitialized();
    // Nobody waits for this; its failure is of no interest at start-up.
    detach(VoteCropTempFileService::cleanupExpiredFiles(), nullptr,
           QStringLiteral("clean up expired vote crops"));

    services->replyLightActionService = std::make_unique<ReplyLightActionService>(client);
    // Needs appDatabase to be set already, since the DAO is fetched from it here.
    services->replyLightRecordService =
        std::make_unique<ReplyLightRecordService>(services->appDatabase->replyLightRecordDao());
    // A borrowed raw pointer: destroying AppServices leaves the cache alone.
    services->replyPageLocatorCacheService = &replyLocateCache;
    services->threadGiftService = std::make_unique<ThreadGiftService>(client);
    services->threadCollectActionService = std::make_unique<ThreadCollectActionService>(client);
    services->threadCollectStatusService = std::make_unique<ThreadCollectStatusService>(client);
    services->threadRecommendActionService = std::make_unique<ThreadRecommendActionService>(client);
    services->threadReportService = std::make_unique<ThreadReportService>(client);
    services->replyPageLocatorService = std::make_unique<ReplyPageLocatorService>(
        replyLocateCache, client,
        [settingsModel] { return settingsModel->settings().generateJumpLogs(); },
        *services->threadDetailService);
    services->threadListService = std::make_unique<ThreadListService>(client);
    services->threadSearchService = std::make_unique<ThreadSearchService>(client);
    services->threadReplyService = std::make_unique<ThreadReplyService>(client);
    services->userHomeService = std::make_unique<UserHomeService>(client);
    services->currentUserProfileHttpService =
        std::make_unique<CurrentUserProfileHttpService>(client);
    services->privateMessageListService = std::make_unique<PrivateMessageListService>(client);
    services->privateMessageDetailService = std::make_unique<PrivateMessageDetailService>(client);
    services->mentionReplyService = std::make_unique<MentionReplyService>(client);
    services->mentionLightService = std::make_unique<MentionLightService>(client);
    services->voteService = std::make_unique<VoteService>(client);
    services->mediaSaveService = std::make_unique<MediaSaveService>(client);
    services->videoAddressResolver = std::make_unique<VideoAddressResolver>(client);
    // Pictures go out through a client of the loader's own, without the login cookies.
    ImageLoaderOptions imageOptions;
    // A given directory is used exactly as it is, while the fallback gets a subfolder: a cache
    // location of /cache/app leads to /cache/app/images.
    imageOptions.diskCacheDirectory =
        options.imageCacheDirectory.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                  QStringLiteral("/images")
            : options.imageCacheDirectory;
    services->imageLoader = std::make_unique<ImageLoader>(client.endpoints(), imageOptions);
    services->messageFollowerListService = std::make_unique<MessageFollowerListService>(client);
    services->unreadMessageSchemaService = std::make_unique<UnreadMessageSchemaService>(client);
    co_return services;
}
