#pragma once

#include "auth/auth_session_manager.h"
#include "auth/web_login_profile.h"
#include "network/app_http_client.h"
#include "platform/in_memory_secure_store.h"
#include "router/page_stack.h"
#include "router/router.h"
#include "routes/app_router.h"
#include "services/media/image_loader.h"
#include "services/mention/mention_light_service.h"
#include "services/mention/mention_reply_service.h"
#include "services/private_message/private_message_detail_service.h"
#include "services/private_message/private_message_list_service.h"
#include "services/search/thread_search_service.h"
#include "services/thread/thread_detail_service.h"
#include "services/thread/thread_edit_notices.h"
#include "services/thread/thread_list_service.h"
#include "support/app_settings_fixture.h"
#include "support/fake_forum_server.h"
#include "support/scripted_url_launcher.h"
#include "support/task_runner.h"
#include "support/ui/web_test_forum.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/pinned_thread_shortcut_store.h"
#include "utils/app_context.h"
#include "viewModels/message/unread_message_badge_view_model.h"
#include "viewModels/user/current_user_identity_controller.h"
#include "widgets/common/snack_bar_host.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

// Answers every list request at once with the rows it holds (none at first).
class EmptyThreadListService final : public ThreadListService {
public:
    using ThreadListService::ThreadListService;

    QList<SingleThreadTitle> rows;

    QCoro::Task<NormalThreadList> getNormalThreads(QUrl) override
    {
        co_return NormalThreadList{false, rows};
    }
    QCoro::Task<QList<SingleThreadTitle>> getPinnedThreads() override { co_return {}; }
};

// Thread pages from the test forum; counts the loads still under way, so that a test can see
// whether a second load started beside the first.
class CountingThreadDetailService final : public ThreadDetailService {
public:
    using ThreadDetailService::ThreadDetailService;

    int running() const { return *m_running; }

    QCoro::Task<Result<ThreadDetail>> getThreadDetail(QString tid, int page,
                                                      std::optional<AuthorIdentity> authorIdentity,
                                                      bool forceRefresh) override
    {
        // A page is read on a worker: its load can end after this service has gone, so the
        // count lives apart from it.
        const std::shared_ptr<int> running = m_running;
        ++*running;
        auto loading = ThreadDetailService::getThreadDetail(
            std::move(tid), page, std::move(authorIdentity), forceRefresh);
        Result<ThreadDetail> result = co_await std::move(loading);
        --*running;
        co_return result;
    }

private:
    std::shared_ptr<int> m_running = std::make_shared<int>(0);
};

// The program's route table over a small app context, shown in a window without transitions.
// Forum hosts are the test hosts of the shared web test forum, which serves the passport's
// login page and the session routes; a test that opens the login page starts the web engine.
class AppRouterHarness {
public:
    // With sessionCookies, the client sends the session's cookies to the forum hosts, as the
    // program's own client does; without, it sends none of its own.
    explicit AppRouterHarness(QSize size = QSize(1000, 700), bool sessionCookies = false);
    ~AppRouterHarness();

    // Closes the window, then lets the requests that its pages started end before the services
    // they run in go; a test that adds services of its own calls it before they go.
    void closePages();

    // Signs in as the user of that puid.
    void signIn(const QString& puid = QStringLiteral("1"));
    void signOut();
    // Signs in and lets the shown login page finish as after a successful sync; false when no
    // login page is shown.
    bool completeLogin();

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }

    // The shown one among the widgets of that name (pages that went away may linger until
    // their deferred deletion).
    template <typename T = QWidget>
    T* shownWidget(const QString& name) const
    {
        for (T* widget : window->findChildren<T*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    bool shown(const QString& name) const { return shownWidget(name) != nullptr; }

    // The dialog shown over a window, if any.
    template <typename T = QDialog>
    static T* dialog(const QString& name)
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == name && widget->isVisible()) {
                if (auto* found = qobject_cast<T*>(widget)) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    FakeForumServer& forum = webTestForum();
    ForumEndpoints endpoints = webTestEndpoints();
    std::shared_ptr<InMemorySecureStore> secureStore = std::make_shared<InMemorySecureStore>();
    std::unique_ptr<AuthSessionManager> session;
    std::unique_ptr<AppHttpClient> httpClient;
    std::unique_ptr<WebLoginProfile> web;
    UnreadMessageBadgeViewModel badges;
    InMemoryPreferencesStore preferences;
    CurrentUserIdentityController identity;
    std::unique_ptr<EmptyThreadListService> listService;
    std::unique_ptr<ThreadSearchService> searchService;
    std::unique_ptr<PinnedThreadShortcutStore> pinned;
    // Thread pages from the test forum (threads a test registers there).
    std::unique_ptr<CountingThreadDetailService> threadDetailService;
    // Saved edits, told to the thread pages and lists.
    ThreadEditNotices editNotices;
    std::unique_ptr<ImageLoader> imageLoader;
    // The messages branch's services, over the test forum.
    std::unique_ptr<MentionReplyService> mentionReplyService;
    std::unique_ptr<MentionLightService> mentionLightService;
    std::unique_ptr<PrivateMessageListService> privateMessageListService;
    std::unique_ptr<PrivateMessageDetailService> privateMessageDetailService;
    // The settings that the settings screens show and change.
    AppSettingsFixture settings;
    AppContext context;
    ScriptedUrlLauncher launcher;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
};
