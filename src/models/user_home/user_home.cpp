/*
 * Reads a user card from JSON and makes copies of it with other lists. fromJson fills the card's
 * own members and does not set threads, recommendThreads or replies; copyWith puts those in.
 * Members read by the required readers throw when they fail, while follow status and gender fall
 * back to a catch-all value.
 */
#include "models/user_home/user_home.h"

#include "models/strict_json_lists.h"
#include "models/user_home/user_home_reading.h"

using namespace strict_json_reading;

namespace {

qint64 requiredJsonInteger(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (!value.is_number_integer()) {
        throw JsonFormatException("\"" + std::string(key) + "\" is missing or not an integer.");
    }
    return requiredInteger(object, key);
}

// Tells only the numbers 2 and -1 apart. Everything else, such as 0, null or the text "2", counts
// as self, so this member does not make the card fail.
FollowStatus followStatusOf(const Json& value)
{
    if (value.is_number() && value == 2) {
        return FollowStatus::following;
    }
    if (value.is_number() && value == -1) {
        return FollowStatus::notFollowed;
    }
    return FollowStatus::self;
}

// A missing member or the text "1" gives unknown; the number test keeps texts from matching.
Gender genderOf(const Json& value)
{
    if (value.is_number() && value == 0) {
        return Gender::female;
    }
    if (value.is_number() && value == 1) {
        return Gender::male;
    }
    return Gender::unknown;
}

} // namespace

UserHome UserHome::fromJson(const Json& json)
{
    requireObject(json, "The user card");
    UserHome home;
    home.isLogin = requiredBool(json, "isLogin");
    home.bbsFollowUrl = requiredText(json, "bbs_follow_url");
    home.followStatus = followStatusOf(json::member(json, "follow_status"));
    // The number sits one level down, so this throws both when "reputation" is not an object and
    // when its "value" is not an integer.
    home.reputation = requiredJsonInteger(requiredObject(json, "reputation"), "value");
    home.bbsMsgCount = requiredInteger(json, "bbs_msg_count");
    home.beLightCount = requiredInteger(json, "be_light_count");
    home.bbsUserLevelPercent = requiredReal(json, "bbsUserLevelPercent");
    home.level = requiredInteger(json, "level");
    home.birth = optionalText(json, "birth");
    home.beFollowCount = requiredInteger(json, "be_follow_count");
    home.bbsUserLevel = requiredText(json, "bbsUserLevel");
    home.bbsUserLevelDesc = requiredText(json, "bbsUserLevelDesc");
    home.bbsRecommendCount = requiredInteger(json, "bbs_recommend_count");
    home.followCount = requiredInteger(json, "follow_count");
    home.header = requiredText(json, "header");
    // Every integer but -1 gives true, 0 included. Unlike "follow_status" above, a missing member
    // throws.
    home.beFollowStatus = requiredJsonInteger(json, "be_follow_status") != -1;
    home.beRecommendCount = requiredInteger(json, "be_recommend_count");
    home.gender = genderOf(json::member(json, "gender"));
    home.banStatus = optionalText(json, "banStatus");
    home.puid = requiredInteger(json, "puid");
    home.headerBack = requiredText(json, "header_back");
    home.nickname = requiredText(json, "nickname");
    home.isSelf = user_home_reading::flagOne(json, "is_self");
    home.regTimeStr = requiredText(json, "reg_time_str");
    home.bbsFavoriteCount = optionalInteger(json, "bbs_favorite_count");
    home.bbsPostCount = requiredInteger(json, "bbs_post_count");
    home.location = requiredText(json, "location");
    home.nextPage = requiredBool(json, "nextPage");
    home.env = requiredText(json, "env");
    home.tabKey = requiredText(json, "tabKey");
    home.euid = requiredText(json, "euid");
    return home;
}

// A list absent from the patch keeps this card's list, while a present but empty one replaces it.
// The patch is taken by value, so its lists can be moved into the copy without emptying an object
// the caller still holds.
UserHome UserHome::copyWith(ListsPatch patch) const
{
    UserHome copy = *this;
    if (patch.threads) {
        copy.threads = std::move(*patch.threads);
    }
    if (patch.recommendThreads) {
        copy.recommendThreads = std::move(*patch.recommendThreads);
    }
    if (patch.replies) {
        copy.replies = std::move(*patch.replies);
    }
    return copy;
}
