#pragma once

#include "models/thread/single_reply_floor.h"
#include "services/media/image_loader.h"
#include "services/thread/thread_gift_service.h"
#include "support/fake_forum_fixture.h"
#include "support/fake_gift_routes.h"
#include "support/login_session_fixture.h"
#include "utils/app_context.h"

#include <QString>

#include <memory>

// The reply, the users and the gateway paths the gift tests use.
namespace giftTest {

inline const QString kTid = QStringLiteral("600001");
inline const QString kPid = QStringLiteral("6000010001");
// The signed-in user, who gives the gifts.
inline const QString kMe = QStringLiteral("12345678");
// The reply's author, who receives them.
inline const QString kAuthor = QStringLiteral("87654321");
inline const QString kApiHost = QStringLiteral("api.vizu.test");
inline const QString kGiftsPath = QStringLiteral("/1/8.0.68/bbsallapi/hcoin/v1/getThreadGifts");
inline const QString kHcoinPath = QStringLiteral("/1/8.0.68/bbsallapi/hcoin/v1/getHcoin");
inline const QString kGivePath = QStringLiteral("/1/8.0.68/bbsallapi/gift/v1/giveGift");
inline const QString kDetailPath =
    QStringLiteral("/1/8.0.68/bbsallapi/gift/v1/getThreadGiftDetailList");

// The reply kPid by kAuthor.
SingleReplyFloor reply();

} // namespace giftTest

// What a GiftTestEnvironment adds to the gift service.
struct GiftTestParts {
    bool images = false;
    bool signedIn = false;
};

// The fake forum's gift routes and the gift service over them, published in an app context as
// the gift sheets read it; with the image loader and a user signed in as kMe when asked. Build
// one per test after resetting the forum.
class GiftTestEnvironment {
public:
    using Parts = GiftTestParts;

    explicit GiftTestEnvironment(FakeForumFixture& forum, Parts parts = {});

    // Requests to this path on the API gateway.
    int requests(const QString& path) const;
    // Requests for this page of a received-gift list.
    int detailPageRequests(int page) const;

    FakeForumFixture& forum;
    std::shared_ptr<FakeGiftState> state;
    ThreadGiftService service;
    // Only with Parts::images.
    std::unique_ptr<ImageLoader> images;
    // Only with Parts::signedIn.
    std::unique_ptr<LoginSessionFixture> login;
    AppContext context;
};
