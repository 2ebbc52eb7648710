// The forum's answers to a poll's creation: every body gives a poll id above 0 or the creation's
// own failure with a sentence, flagged either as the user's to fix or as worth sending again,
// never both; nothing else may be thrown.
#include "fuzz_support.h"

#include "services/vote/vizu_vote_create_service.h"

namespace {

constexpr const char* kTarget = "fuzz_vote_create_answers";

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const QByteArray body = fuzz::bytes(data, size);
    for (const int status : {200, 502}) {
        try {
            if (VizuVoteCreateService::decodeAnswer(status, body) < 1) {
                fuzz::fail(kTarget, QStringLiteral("a poll id below 1"));
            }
        } catch (const VoteCreateException& error) {
            if (error.message().isEmpty()) {
                fuzz::fail(kTarget, QStringLiteral("a failure without a sentence"));
            }
            if (error.isUserInputError() == error.isRetryable()) {
                fuzz::fail(kTarget,
                           QStringLiteral("a failure both or neither to fix and to retry"));
            }
        }
    }
    (void)VizuVoteCreateService::isUserInputFailureMessage(fuzz::text(data, size));
    return 0;
}
