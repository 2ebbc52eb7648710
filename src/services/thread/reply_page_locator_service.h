#pragma once

#include <functional>

class AppHttpClient;
class ReplyPageLocatorCacheService;
class ThreadDetailService;

// Finds the page of a thread that holds a given reply.
class ReplyPageLocatorService {
public:
    using JumpLogsEnabled = std::function<bool()>;

    ReplyPageLocatorService(ReplyPageLocatorCacheService& cache, AppHttpClient& client,
                            JumpLogsEnabled generateJumpLogs, ThreadDetailService& threadDetail)
        : m_cache(cache)
        , m_client(client)
        , m_generateJumpLogs(std::move(generateJumpLogs))
        , m_threadDetail(threadDetail)
    {}

protected:
    ReplyPageLocatorCacheService& m_cache;
    AppHttpClient& m_client;
    JumpLogsEnabled m_generateJumpLogs;
    ThreadDetailService& m_threadDetail;
};
