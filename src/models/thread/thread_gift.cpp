/*
 * Turns one catalogue entry into a gift; both texts are trimmed before the check, so an icon of
 * blanks alone also drops the entry.
 */
#include "models/thread/thread_gift.h"

#include "models/model_parsing.h"
#include "utils/text_rules.h"

std::optional<ThreadGift> ThreadGift::tryFromJson(const Json& json)
{
    ThreadGift gift;
    gift.giftId = text::trimmed(model_parsing::parseString(json::member(json, "giftId")));
    gift.icon = text::trimmed(model_parsing::parseString(json::member(json, "icon")));
    if (gift.giftId.isEmpty() || gift.icon.isEmpty()) {
        return std::nullopt;
    }
    return gift;
}
