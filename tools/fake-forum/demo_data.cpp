#include "demo_data.h"

#include "demo_coins.h"
#include "demo_followers.h"
#include "demo_messages.h"
#include "demo_owned_threads.h"
#include "demo_thread_list.h"
#include "demo_threads.h"
#include "demo_user_homes.h"

#include "support/fake_composer_routes.h"
#include "support/fake_emotion_routes.h"
#include "support/fake_follower_routes.h"
#include "support/fake_forum_server.h"
#include "support/fake_gift_routes.h"
#include "support/fake_image_routes.h"
#include "support/fake_passport_site.h"
#include "support/fake_reply_locator_routes.h"
#include "support/fake_session_routes.h"
#include "support/fake_thread_action_routes.h"
#include "support/fake_user_routes.h"
#include "support/fake_video_upload_routes.h"
#include "support/fake_vote_routes.h"

#include <QTimer>

void registerDemoData(FakeForumServer& server, const QString& domain)
{
    const QString page =
        QStringLiteral("<!DOCTYPE html>\n"
                       "<html lang=\"zh-CN\">\n"
                       "<head><meta charset=\"utf-8\"><title>演示论坛</title></head>\n"
                       "<body>\n"
                       "<h1>演示论坛</h1>\n"
                       "<p>这里是 Pelorand 的演示论坛，所有内容都是虚构的，仅供演示和测试。</p>\n"
                       "</body>\n"
                       "</html>\n");
    FakeSessionRoutes::install(
        server, ForumEndpoints::forDomain(QStringLiteral("http"), domain, QUrl()), page);
    registerDemoThreads(server, domain);
    const auto threadList = registerDemoThreadList(server, domain);
    registerFakeThreadActionRoutes(server, domain);
    // The guide's first reply has two pages of received gifts, its second reply a few.
    const std::shared_ptr<FakeGiftState> gifts = registerFakeGiftRoutes(server, domain);
    gifts->addReceivedGifts(QStringLiteral("62810001"), QStringLiteral("6281000101"), 27);
    gifts->addReceivedGifts(QStringLiteral("62810001"), QStringLiteral("6281000104"), 3);
    // Each demo account's coins for the "me" page.
    fillDemoCoins(*gifts);
    // Post pictures; the stalled one is never released, so it ends by the client's time-out.
    registerFakeImageRoutes(server, domain);
    // Polls 7880021 to 7880026 (text, multiple choice, pictures, ended, voted, 3000 options);
    // 7880029 answers HTTP 502.
    const std::shared_ptr<FakeVoteState> votes = registerFakeVoteRoutes(server, domain);
    // New threads, edits, replies and picture uploads from the composer, shown in the list
    // and on thread pages; the demo account's own threads among them.
    const std::shared_ptr<FakeComposerState> composed = registerFakeComposerRoutes(server, domain);
    registerDemoOwnedThreads(server, domain, composed, threadList);
    // Polls created at send time show on their thread pages and come back on the edit page.
    composed->voteInfo = [votes](qint64 id) { return votes->voteInfoJson(id); };
    // Long threads 91000001, 91000050, 91000250 and 91003000 (1 to 3,000 pages, made page by
    // page) with the reply page hint; the showcase post links a reply on page 40 of 91000250.
    static std::unique_ptr<FakeReplyLocatorForum> longThreads;
    longThreads = std::make_unique<FakeReplyLocatorForum>(
        ForumEndpoints::forDomain(QStringLiteral("http"), domain, QUrl()));
    for (const int pages : {1, 50, 250, 3000}) {
        longThreads->addThread(QString::number(91000000 + pages), pages);
    }
    longThreads->registerRoutes(server, QStringLiteral("9100\\d{4}"));

    const ForumEndpoints endpoints =
        ForumEndpoints::forDomain(QStringLiteral("http"), domain, QUrl());
    FakePassportSite::install(server, endpoints);
    // The demo account's profile and a few unread notices for the shell's badges.
    const std::shared_ptr<FakeUserState> user = registerFakeUserRoutes(server, endpoints);
    user->username = QStringLiteral("演示账号");
    user->avatarUrl = QStringLiteral("http://img.%1/gift-givers/7.png").arg(domain);
    user->euid = 1234567890123;
    // The counts agree with the demo's mention feeds (12 new replies, 5 new lights) and with
    // the unread conversations of the conversation list's first page.
    user->lightCount = 5;
    user->followCount = 7;
    user->replyCount = 12;
    user->privateMessageCount = 4;
    // Its light count grows by one every three minutes, so the badge timer can be seen working.
    auto* lights = new QTimer(&server);
    QObject::connect(lights, &QTimer::timeout, &server, [user] { ++user->lightCount; });
    lights->start(std::chrono::minutes(3));
    // The second demo account of the passport site: many lights and nothing else.
    FakeUserAccount second;
    second.username = QStringLiteral("第二演示账号");
    second.avatarUrl = QStringLiteral("http://img.%1/gift-givers/12.png").arg(domain);
    second.euid = 2234567890123;
    second.lightCount = 150;
    user->otherAccounts.insert(
        FakePassportSite::secondUserCookieValue.section(QLatin1Char('|'), 0, 0), second);
    // The demo account's follower reminders.
    fillDemoFollowers(*registerFakeFollowerRoutes(server, endpoints), domain);
    // The mention feeds and the private conversations; the conversation list also answers the
    // sign-in's session check, in place of the route installed above.
    // They are the demo account's: the second account has none.
    registerDemoMessages(server, domain)->ownerPuid =
        FakePassportSite::userCookieValue.section(QLatin1Char('|'), 0, 0);
    // Video uploads from the composer: the new-post page's channel, its credentials, the
    // object storage and the uploaded videos, served with byte ranges. The routes hold their
    // state weakly: the forum keeps it for its life.
    const std::shared_ptr<FakeVideoUploadState> videos =
        registerFakeVideoUploadRoutes(server, endpoints);
    QObject::connect(&server, &QObject::destroyed, &server, [videos] {});
    // The emotion catalogue download and its pictures on the picture host.
    registerFakeEmotionRoutes(server, endpoints);
    // The user homes of the demo accounts, the threads' authors, the conversations' partners
    // and the followers, and the favourites of both accounts.
    registerDemoUserHomes(server, domain);
}
