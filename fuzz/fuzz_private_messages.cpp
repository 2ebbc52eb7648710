// The conversation list, the conversation pages and the send answer: any body gives a value, a
// JsonFormatException, or, for a send, success or the sentence of its failure. Records written
// back read as themselves.
#include "fuzz_support.h"

#include "models/private_message/private_message_detail.h"
#include "models/private_message/private_message_list.h"
#include "models/strict_json_reading.h"
#include "network/http_response.h"
#include "services/private_message/private_message_send_exception.h"
#include "services/private_message/private_message_send_service.h"
#include "services/private_message/private_message_service_helper.h"

namespace {

constexpr const char* kTarget = "fuzz_private_messages";

template <typename T>
void readData(const QByteArray& body)
{
    // Each reader keeps its own bound: the target reads every input three times.
    T record;
    {
        // The reader's bound; writing the record back is the target's own check.
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        try {
            record = T::fromJson(
                private_message_service_helper::readData(body, QStringLiteral("invalid payload")));
        } catch (const JsonFormatException&) {
            return;
        }
    }
    const Json written = record.toJson();
    (void)json::dump(written);
    if (!(T::fromJson(written) == record)) {
        fuzz::fail(kTarget, QStringLiteral("a record written back reads differently"));
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QByteArray body = fuzz::bytes(data, size);
    readData<PrivateMessageList>(body);
    readData<PrivateMessageDetail>(body);

    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    HttpResponse response;
    response.statusCode = 200;
    response.body = body;
    try {
        PrivateMessageSendService::readAnswer(response);
    } catch (const PrivateMessageSendException& error) {
        if (error.message().isEmpty()) {
            fuzz::fail(kTarget, QStringLiteral("a send failure without a sentence"));
        }
    }
    return 0;
}
