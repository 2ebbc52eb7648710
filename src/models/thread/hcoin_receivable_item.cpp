/*
 * Reads one collectable item, giving up as soon as its id proves blank, and hashes it for use in
 * Qt's hashed containers.
 */
#include "models/thread/hcoin_receivable_item.h"

#include "models/model_parsing.h"
#include "utils/text_rules.h"

std::optional<HcoinReceivableItem> HcoinReceivableItem::tryFromJson(const Json& json)
{
    HcoinReceivableItem item;
    item.id = text::trimmed(model_parsing::parseString(json::member(json, "id")));
    if (item.id.isEmpty()) {
        return std::nullopt;
    }
    item.num = model_parsing::parseInt(json::member(json, "num"));
    item.desc = text::trimmed(model_parsing::parseString(json::member(json, "desc")));
    item.expireTime = model_parsing::parseNullableInt(json::member(json, "expireTime"));
    if (item.expireTime && *item.expireTime < 1) {
        item.expireTime.reset();
    }
    return item;
}

// Covers the same fields as operator==, so equal items hash alike. has_value() tells an absent
// time from a stored 0.
size_t qHash(const HcoinReceivableItem& item, size_t seed)
{
    return qHashMulti(seed, item.id, item.num, item.desc, item.expireTime.value_or(0),
                      item.expireTime.has_value());
}
