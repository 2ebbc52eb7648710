#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class AppDatabase;
class AppHttpClient;
class AppSettingsViewModel;
class CurrentUserProfileHttpService;
class ImageLoader;
class MediaSaveService;
class VideoAddressResolver;
class MentionLightService;
class MentionReplyService;
class MessageFollowerListService;
class PrivateMessageDetailService;
class PrivateMessageListService;
class ReplyLightActionService;
class ReplyLightRecordService;
class ReplyPageLocatorCacheService;
class ReplyPageLocatorService;
class ThreadCollectActionService;
class ThreadCollectStatusService;
class ThreadDetailService;
class ThreadGiftService;
class ThreadListService;
class ThreadRecommendActionService;
class ThreadReplyService;
class ThreadReportService;
class ThreadSearchService;
class UnreadMessageSchemaService;
class UserHomeService;
class SecureStore;
class VideoUploadConfigService;
class VoteService;

struct AppServicesOptions {
    // Where the local database lives; empty means the documents folder.
    QString databasePath;
    // Where downloaded pictures are kept; empty means the program's cache folder.
    QString imageCacheDirectory;
    // The secure store of the login, which also keeps the video channel configuration; none
    // opens the platform's store when first needed.
    std::shared_ptr<SecureStore> secureStore;
};

// The long-lived services of the program, created once at start-up. The locate cache is
// owned by whoever created it before the settings.
struct AppServices {
    std::unique_ptr<AppDatabase> appDatabase;
    std::unique_ptr<ReplyLightActionService> replyLightActionService;
    std::unique_ptr<ReplyLightRecordService> replyLightRecordService;
    ReplyPageLocatorCacheService* replyPageLocatorCacheService = nullptr;
    std::unique_ptr<ThreadDetailService> threadDetailService;
    std::unique_ptr<ThreadGiftService> threadGiftService;
    std::unique_ptr<ThreadCollectActionService> threadCollectActionService;
    std::unique_ptr<ThreadCollectStatusService> threadCollectStatusService;
    std::unique_ptr<ThreadRecommendActionService> threadRecommendActionService;
    std::unique_ptr<ThreadReportService> threadReportService;
    std::unique_ptr<ReplyPageLocatorService> replyPageLocatorService;
    std::unique_ptr<ThreadListService> threadListService;
    std::unique_ptr<ThreadSearchService> threadSearchService;
    std::unique_ptr<ThreadReplyService> threadReplyService;
    std::unique_ptr<UserHomeService> userHomeService;
    std::unique_ptr<CurrentUserProfileHttpService> currentUserProfileHttpService;
    std::unique_ptr<PrivateMessageListService> privateMessageListService;
    std::unique_ptr<PrivateMessageDetailService> privateMessageDetailService;
    std::unique_ptr<MentionReplyService> mentionReplyService;
    std::unique_ptr<MentionLightService> mentionLightService;
    std::unique_ptr<VoteService> voteService;
    std::unique_ptr<MediaSaveService> mediaSaveService;
    std::unique_ptr<VideoAddressResolver> videoAddressResolver;
    std::unique_ptr<ImageLoader> imageLoader;
    std::unique_ptr<MessageFollowerListService> messageFollowerListService;
    std::unique_ptr<UnreadMessageSchemaService> unreadMessageSchemaService;
    std::unique_ptr<VideoUploadConfigService> videoUploadConfigService;

    AppServices();
    ~AppServices();

    static QCoro::Task<std::unique_ptr<AppServices>>
    bootstrap(AppHttpClient& client, ReplyPageLocatorCacheService& replyLocateCache,
              AppSettingsViewModel& settings, AppServicesOptions options = {});
};
