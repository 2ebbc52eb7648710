/*
 * Fails each poll request through the returned task, creating nothing.
 */
#include "services/composer/vote_create_service.h"

QCoro::Task<VoteCreationResult> NoopVoteCreateService::createVote(ThreadVoteDraft)
{
    throw VoteCreateException(m_message, false, false);
    // Makes this a coroutine, so the exception surfaces on await.
    co_return {};
}
