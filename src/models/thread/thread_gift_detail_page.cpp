/*
 * Builds a page of received gifts from a decoded answer. The page reader walks the list under
 * "data" and hands each object to the item reader, whose empty result leaves that entry out. The
 * paging values are read separately from the list, so they are filled even when the list is
 * missing.
 */
#include "models/thread/thread_gift_detail_page.h"

#include "models/model_parsing.h"
#include "utils/text_rules.h"

namespace {

QString trimmedText(const Json& json, std::string_view key)
{
    return text::trimmed(model_parsing::parseString(json::member(json, key)));
}

} // namespace

std::optional<ThreadGiftDetailItem> ThreadGiftDetailItem::tryFromJson(const Json& json)
{
    ThreadGiftDetailItem item;
    item.giftId = trimmedText(json, "giftId");
    if (item.giftId.isEmpty()) {
        return std::nullopt;
    }
    item.giftIcon = trimmedText(json, "giftIcon");
    item.giftNum = model_parsing::parseInt(json::member(json, "giftNum"));
    item.giveHeader = trimmedText(json, "giveHeader");
    item.giveName = trimmedText(json, "giveName");
    // Tested after trimming, so a name made of blanks gets the placeholder too.
    if (item.giveName.isEmpty()) {
        item.giveName = anonymousName;
    }
    item.givePuid = trimmedText(json, "givePuid");
    return item;
}

ThreadGiftDetailPage ThreadGiftDetailPage::fromJson(const Json& answer)
{
    const Json& data = model_parsing::parseMap(json::member(answer, "data"));
    ThreadGiftDetailPage page;
    const Json& list = json::member(data, "list");
    if (list.is_array()) {
        for (const Json& element : list) {
            // Skipped entries leave no gap, so items can be shorter than the list received.
            if (!element.is_object()) {
                continue;
            }
            if (std::optional<ThreadGiftDetailItem> item =
                    ThreadGiftDetailItem::tryFromJson(element)) {
                page.items.append(std::move(*item));
            }
        }
    }
    page.nextPage = model_parsing::parseBool(json::member(data, "nextPage"));
    page.total = model_parsing::parseInt(json::member(data, "total"));
    page.totalPage = model_parsing::parseInt(json::member(data, "totalPage"));
    return page;
}
