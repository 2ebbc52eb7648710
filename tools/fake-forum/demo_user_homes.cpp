#include "demo_user_homes.h"

#include "demo_threads.h"
#include "demo_user_home_threads.h"

#include "support/fake_forum_server.h"
#include "support/fake_user_home_routes.h"

namespace {

void addFavorites(FakeUserHomeAccount& account, int count, int otherBoardUntil, qint64 firstTid)
{
    for (int i = 0; i < count; ++i) {
        const bool otherBoard = i < otherBoardUntil || i % 13 == 7;
        account.favorites.append(FakeUserHomeState::thread(
            firstTid + i,
            i % 9 == 4 ? QStringLiteral("[剧透]收藏的剧情帖 %1").arg(i + 1)
                       : QStringLiteral("收藏的好帖 %1").arg(i + 1),
            20000000 + i, QStringLiteral("收藏作者%1").arg(i % 6), otherBoard ? 55 : 788));
    }
}

} // namespace

void registerDemoUserHomes(FakeForumServer& server, const QString& domain)
{
    const auto state = registerFakeUserHomeRoutes(
        server, ForumEndpoints::forDomain(QStringLiteral("http"), domain, QUrl()));
    const QString picHost = QStringLiteral("pic.") + domain;
    int seed = 0;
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
    addFavorites(own, 61, 0, 8100000);
    FakeUserHomeAccount& second =
        add(QStringLiteral("2234567890123"), 13572468, QStringLiteral("第二演示账号"),
            QStringLiteral("http://img.%1/gift-givers/12.png").arg(domain), 0);
    second.isSelf = 1;
    addFavorites(second, 45, 30, 8200000);

    for (int index = 0; index < demoUserCount(); ++index) {
        const FakeThreadAuthor author = demoAuthor(domain, index);
        add(author.euid, author.puid.toLongLong(), author.name, author.avatar,
            index % 2 == 0 ? 2 : -1);
    }
    // The conversations' partners and the followers are known by puid only.
    for (int index = 0; index < 24; ++index) {
        const FakeThreadAuthor author = demoAuthor(domain, index);
        add(QString::number(3100000000000LL + index), 30000000 + index,
            author.name + QString::number(index), author.avatar, index % 2 == 0 ? -1 : 2);
    }
    for (int id = 880001; id <= 880045; ++id) {
        add(QString::number(3200000000000LL + id), 30000000 + id,
            QStringLiteral("关注者%1").arg(id - 880000), QString(), id % 3 == 2 ? 2 : -1);
    }
    registerDemoUserHomeThreads(server, domain, state);
}
