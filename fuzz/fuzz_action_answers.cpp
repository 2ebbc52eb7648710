// The readers of the forum's answers to actions (recommend, light, collect, polls, gifts): every
// JSON object body is classified or read, failing only with the errors each reader names.
#include "fuzz_support.h"

#include "models/thread/hcoin_receivable_item.h"
#include "models/thread/thread_gift.h"
#include "models/thread/thread_gift_detail_page.h"
#include "models/vote/vote.h"
#include "services/thread/reply_light_action_service.h"
#include "services/thread/thread_collect_action_service.h"
#include "services/thread/thread_collect_status_service.h"
#include "services/thread/thread_recommend_action_service.h"

#include <stdexcept>

namespace {

constexpr const char* kTarget = "fuzz_action_answers";

template <typename Read>
void refusingWithInvalidArgument(Read read)
{
    try {
        read();
    } catch (const std::invalid_argument&) {
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    // As forum_json_request reads a body: only an object is an answer.
    const Json body = json::tryParse(fuzz::bytes(data, size));
    if (!body.is_object()) {
        return 0;
    }

    (void)ThreadRecommendActionService::classify(body, QStringLiteral("失败"));
    (void)ReplyLightActionService::classifyLight(body);
    (void)ReplyLightActionService::classifyUnlight(body);
    (void)ReplyLightActionService::classifyCancelLight(body);
    (void)ThreadCollectActionService::parseInt(json::member(body, "code"));
    (void)ThreadCollectActionService::parseInt(json::member(body, "data"));
    (void)ThreadCollectStatusService::extractErrorMessage(json::member(body, "error"));

    const Json& payload = json::member(body, "data");
    refusingWithInvalidArgument([&] { (void)Vote::fromJson(payload); });
    refusingWithInvalidArgument([&] { (void)ThreadGiftDetailPage::fromJson(body); });
    for (const Json* list : {&payload, &json::member(payload, "list")}) {
        if (list->is_array()) {
            for (const Json& row : *list) {
                (void)ThreadGift::tryFromJson(row);
                (void)HcoinReceivableItem::tryFromJson(row);
                (void)ThreadGiftDetailItem::tryFromJson(row);
            }
        }
    }
    return 0;
}
