/*
 * Registers the user home routes and fills the state they return with two signed-in accounts and
 * the people met elsewhere in the demo. Accounts get their lists at once, while a person is
 * recorded with ids, name, avatar and follow status, and the fillPerson hook makes the lists
 * later. The accounts and their alternative ids must be in the state before people are added,
 * because addDemoPerson skips an id that knowsUser finds there. The state is handed on last to the
 * thread pages, which need the accounts in it.
 */
#include "demo_user_homes.h"

#include "demo_followers.h"
#include "demo_messages.h"
#include "demo_owned_threads.h"
#include "demo_threads.h"
#include "demo_user_home_threads.h"

#include "support/fake_follower_routes.h"
#include "support/fake_forum_server.h"
#include "support/fake_reply_locator_routes.h"
#include "support/fake_user_home_routes.h"

#include <algorithm>

namespace {

// Tids run on from firstTid, so 61 entries from 8100000 end at 8100060, clear of the second
// account's range from 8200000.
void addFavorites(FakeUserHomeAccount& account, int count, int otherBoardUntil, qint64 firstTid)
{
    for (int i = 0; i < count; ++i) {
        // With 61 entries and a bound of 0, the entries 7, 20, 33, 46 and 59 go to the other
        // board. With 45 and 30, entries 0 to 29 go there, and 33 as well.
        const bool otherBoard = i < otherBoardUntil || i % 13 == 7;
        account.favorites.append(FakeUserHomeState::thread(
            firstTid + i,
            i % 9 == 4 ? QStringLiteral("[剧透]收藏的剧情帖 %1").arg(i + 1)
                       : QStringLiteral("收藏的好帖 %1").arg(i + 1),
            20000000 + i, QStringLiteral("收藏作者%1").arg(i % 6), otherBoard ? 55 : 788));
    }
}

// The id may be a euid or a puid in decimal text, as both are compared.
bool knowsUser(const FakeUserHomeState& state, const QString& id)
{
    // People added from conversations have an empty euid. If empty ids matched, the second such
    // person would count as known and be dropped.
    const auto matches = [&id](const QString& euid, qint64 puid) {
        return !id.isEmpty() && (euid == id || QString::number(puid) == id);
    };
    return std::any_of(state.accounts.cbegin(), state.accounts.cend(),
                       [&](const FakeUserHomeAccount& account) {
                           return matches(account.euid, account.puid) ||
                                  account.otherIds.contains(id);
                       }) ||
           std::any_of(
               state.people.cbegin(), state.people.cend(),
               [&](const FakeUserHomePerson& person) { return matches(person.euid, person.puid); });
}

// The first place a person shows names them; followed or not by the parity of the puid.
void addDemoPerson(FakeUserHomeState& state, const QString& puid, const QString& euid,
                   const QString& nickname, const QString& avatar)
{
    // A puid that is empty or not a number is skipped. One known id is enough to skip too, so the
    // first record of a person keeps its name and avatar, and a later source cannot add a missing
    // euid.
    bool digits = false;
    const qint64 number = puid.toLongLong(&digits);
    if (!digits || knowsUser(state, puid) || knowsUser(state, euid)) {
        return;
    }
    state.people.append({number, euid, nickname, avatar, number % 2 == 0 ? 2 : -1});
}

void addThreadPeople(FakeUserHomeState& state, const FakeThread& thread)
{
    addDemoPerson(state, thread.author.puid, thread.author.euid, thread.author.name,
                  thread.author.avatar);
    for (const FakeThreadReply& reply : thread.replies) {
        addDemoPerson(state, reply.author.puid, reply.author.euid, reply.author.name,
                      reply.author.avatar);
    }
}

} // namespace

void registerDemoUserHomes(FakeForumServer& server, const QString& domain)
{
    const auto state = registerFakeUserHomeRoutes(
        server, ForumEndpoints::forDomain(QStringLiteral("http"), domain, QUrl()));
    const QString picHost = QStringLiteral("pic.") + domain;
    int seed = 0;
    // Finish one account before adding the next: the returned reference belongs to the state's
    // accounts, and none is used here across a later add.
    const auto add = [&](const QString& euid, qint64 puid, const QString& nickname,
                         const QString& avatar, int followStatus) -> FakeUserHomeAccount& {
        FakeUserHomeAccount& account = state->add(euid, puid, nickname);
        account.avatar = avatar;
        account.followStatus = followStatus;
        FakeUserHomeState::fillDemoLists(account, ++seed, picHost);
        return account;
    };

    FakeUserHomeAccount& own =
        add(QStringLiteral("1234567890123"), 24681357, QStringLiteral("演示账号"),
            QStringLiteral("http://img.%1/gift-givers/7.png").arg(domain), 0);
    own.isSelf = 1;
    // The account's own threads name it by another euid, its conversations by another puid.
    FakeMessageState messages;
    fillDemoMessages(messages, domain);
    // Without these ids the account would be added again as a person wherever the demo names it by
    // one of them.
    own.otherIds = {demoAccountAuthor(domain).euid, QString::number(messages.loginPuid)};
    addFavorites(own, 61, 0, 8100000);
    FakeUserHomeAccount& second =
        add(QStringLiteral("2234567890123"), 13572468, QStringLiteral("第二演示账号"),
            QStringLiteral("http://img.%1/gift-givers/12.png").arg(domain), 0);
    second.isSelf = 1;
    addFavorites(second, 45, 30, 8200000);

    // Everyone else the demo shows gets a home on its first visit, its lists made from the id
    // (tids below the favourites' 8,1xx,xxx).
    state->fillPerson = [picHost](FakeUserHomeAccount& account) {
        // The seed depends on the puid alone: 1234 gives 134. Seeds of 100 to 299 stay apart from
        // the accounts' 1 and 2. picHost is captured by value because the hook outlives this
        // function.
        FakeUserHomeState::fillDemoLists(account, 100 + int(account.puid % 200), picHost);
    };
    for (int index = 0; index < demoUserCount(); ++index) {
        const FakeThreadAuthor author = demoAuthor(domain, index);
        addDemoPerson(*state, author.puid, author.euid, author.name, author.avatar);
    }
    for (const FakeThread& thread : demoThreads(domain)) {
        addThreadPeople(*state, thread);
    }
    // This thread is a carrier for the author and four reply authors, so that addThreadPeople can
    // take them; it is not served.
    FakeThread longThread;
    longThread.author = FakeReplyLocatorForum::threadAuthor();
    for (int index = 0; index < 4; ++index) {
        FakeThreadReply reply;
        reply.author = FakeReplyLocatorForum::replyAuthor(index);
        longThread.replies.append(reply);
    }
    addThreadPeople(*state, longThread);
    for (const FakeMessageState::Conversation& conversation : messages.conversations) {
        addDemoPerson(*state, QString::number(conversation.puid), QString(), conversation.nickName,
                      conversation.headerPic);
    }
    FakeFollowerState followers;
    fillDemoFollowers(followers, domain);
    // at() and get() throw on a missing key or a wrong type, so a reminder needs a numeric uid and
    // text for username and header.
    for (const nlohmann::ordered_json& reminder : followers.reminders) {
        addDemoPerson(*state, QString::number(reminder.at("uid").get<qint64>()), QString(),
                      QString::fromStdString(reminder.at("username").get<std::string>()),
                      QString::fromStdString(reminder.at("header").get<std::string>()));
    }
    registerDemoUserHomeThreads(server, domain, state);
}
