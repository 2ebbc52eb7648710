#include "support/gift_test_environment.h"

namespace giftTest {

SingleReplyFloor reply()
{
    SingleReplyFloor floor;
    floor.pid = kPid;
    floor.meta.author.puid = kAuthor;
    return floor;
}

} // namespace giftTest

GiftTestEnvironment::GiftTestEnvironment(FakeForumFixture& forum, Parts parts)
    : forum(forum)
    , state(registerFakeGiftRoutes(forum.server(), forum.endpoints().forumDomain))
    , service(forum.client())
{
    if (parts.images) {
        images = std::make_unique<ImageLoader>(forum.endpoints());
    }
    if (parts.signedIn) {
        login = std::make_unique<LoginSessionFixture>(forum.endpoints());
        login->signIn(giftTest::kMe + QStringLiteral("|x"));
    }
    context.provideValue(&service, QStringLiteral("ThreadGiftService"));
    if (images) {
        context.provideValue(images.get(), QStringLiteral("ImageLoader"));
    }
    if (login) {
        context.provideNotifying(&login->identity, QStringLiteral("CurrentUserIdentityController"));
    }
}

int GiftTestEnvironment::requests(const QString& path) const
{
    return int(forum.server().findRequests(giftTest::kApiHost, path).size());
}

int GiftTestEnvironment::detailPageRequests(int page) const
{
    int count = 0;
    for (const FakeHttpRequest& request :
         forum.server().findRequests(giftTest::kApiHost, giftTest::kDetailPath)) {
        count += request.queryValue(QStringLiteral("page")) == QString::number(page) ? 1 : 0;
    }
    return count;
}
