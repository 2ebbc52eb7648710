/*
 * Answers which page of a thread holds a reply by running an ordered chain: normalise the inputs,
 * look for an exact remembered answer, ask the forum for a page hint, try the hint strategy, then
 * the legacy one. The first stage to give an answer ends the chain. One trace object follows the
 * call through both strategies and becomes a single log record, on success and on error alike.
 * Answers of the durable kinds are written back to the cache, so the next call for the same pid
 * and tid stops at the lookup.
 */
#include "services/thread/reply_page_locator_service.h"

#include "models/model_parsing.h"
#include "network/app_http_client.h"
#include "services/thread/forum_json_request.h"
#include "services/thread/reply_page_locate_trace.h"
#include "services/thread/reply_page_locator_cache_service.h"
#include "services/thread/reply_page_locator_hint_strategy.h"
#include "services/thread/reply_page_locator_legacy_strategy.h"
#include "services/thread/reply_page_locator_log_sink.h"
#include "services/thread/reply_page_locator_page_tests.h"
#include "utils/clock.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"

#include <QDebug>

#include <limits>
#include <stdexcept>

namespace {

// Summarises a strategy's final result for the two terminal trace steps, so that
// hint_range_terminal and legacy_terminal carry the same keys and can be compared.
Json resultDetails(const ReplyPageLocateResult& result)
{
    Json details = Json::object();
    details["resolutionType"] =
        locateDetail::text(replyPageResolutionTypeName(result.resolutionType));
    details["resolvedPage"] = locateDetail::number(result.resolvedPage);
    details["probesUsed"] = result.probesUsed;
    details["shouldNavigate"] = result.shouldNavigate();
    return details;
}

// Decides which answers may be remembered. Any type outside these three, such as a canceled
// locate, is left out, so a later call searches again instead of getting the old outcome from the
// cache.
bool isCachedType(ReplyPageResolutionType type)
{
    return type == ReplyPageResolutionType::exact || type == ReplyPageResolutionType::bracket ||
           type == ReplyPageResolutionType::tailLastPage;
}

} // namespace

// Delegates with the default log sink and the system clock; the longer constructor lets a caller
// supply both.
ReplyPageLocatorService::ReplyPageLocatorService(ReplyPageLocatorCacheService& cache,
                                                 AppHttpClient& client,
                                                 JumpLogsEnabled generateJumpLogs,
                                                 ThreadDetailService& threadDetail)
    : ReplyPageLocatorService(cache, client, std::move(generateJumpLogs), threadDetail,
                              std::make_unique<ReplyPageLocatorLogSink>(), Clock::system())
{}

// Only the log sink is owned. The cache, client, thread detail service and clock are kept as
// references and must outlive this object and every locate still running on it.
ReplyPageLocatorService::ReplyPageLocatorService(ReplyPageLocatorCacheService& cache,
                                                 AppHttpClient& client,
                                                 JumpLogsEnabled generateJumpLogs,
                                                 ThreadDetailService& threadDetail,
                                                 std::unique_ptr<ReplyPageLocatorLogSink> logSink,
                                                 const Clock& clock)
    : m_cache(cache)
    , m_client(client)
    , m_generateJumpLogs(std::move(generateJumpLogs))
    , m_threadDetail(threadDetail)
    , m_logSink(std::move(logSink))
    , m_clock(clock)
{}

ReplyPageLocatorService::~ReplyPageLocatorService() = default;

// Clamped to 1..maxProbeBudget: 0 becomes 1, so a locate may always try at least one page, and 100
// becomes 60.
int ReplyPageLocatorService::normalizeProbeBudget(int budget)
{
    return std::clamp(budget, 1, maxProbeBudget);
}

// Unlike the two clamps, a value below 1 falls back to the default rather than to the nearest
// bound: 0 becomes 1024, while 1 and 5000 stay as they are.
int ReplyPageLocatorService::normalizeCacheMaxEntries(int maxEntries)
{
    return maxEntries < 1 ? defaultCacheMaxEntries : maxEntries;
}

// Clamped at both ends: 5 becomes 20 and 500 becomes 300.
int ReplyPageLocatorService::normalizeCoarseProbeStride(int stride)
{
    return std::clamp(stride, minCoarseProbeStride, maxCoarseProbeStride);
}

QCoro::Task<ReplyPageLocateResult>
ReplyPageLocatorService::locateReplyPage(QString tid, QString pid, int probeBudget,
                                         int cacheMaxEntries, int coarseProbeStride,
                                         IsCanceled isCanceled)
{
    // Trimmed before the trace, the digit test and the cache lookup, so that " 123 " and "123"
    // share one cache entry and one form in the log.
    tid = text::trimmed(tid);
    pid = text::trimmed(pid);
    const int budget = normalizeProbeBudget(probeBudget);
    const int cacheSize = normalizeCacheMaxEntries(cacheMaxEntries);
    const int stride = normalizeCoarseProbeStride(coarseProbeStride);
    // An empty function counts as never canceled, so the strategies can call this wrapper without
    // testing it. It refers to the isCanceled parameter, which lives in the coroutine frame, so it
    // must not be kept beyond this call.
    const auto canceled = [&isCanceled] { return isCanceled && isCanceled(); };

    ReplyPageLocateTrace trace(tid, pid, budget, m_clock);
    {
        // The raw and the normalised settings are recorded side by side, so that a log shows when
        // a caller's value was changed.
        Json details = Json::object();
        details["tid"] = locateDetail::text(tid);
        details["pid"] = locateDetail::text(pid);
        details["probeBudget"] = probeBudget;
        details["normalizedProbeBudget"] = budget;
        details["useCache"] = true;
        details["cacheMaxEntries"] = cacheMaxEntries;
        details["normalizedCacheMaxEntries"] = cacheSize;
        details["coarseProbeStride"] = coarseProbeStride;
        details["normalizedCoarseProbeStride"] = stride;
        trace.addStep(QStringLiteral("normalize_input"), std::move(details));
    }

    // Exactly one of these is set once the try block ends: each branch inside it assigns an
    // answer, and anything thrown sets the error.
    std::optional<ReplyPageLocateResult> answer;
    std::exception_ptr error;
    try {
        // Thrown inside the try block so that a refused id is also traced and logged before it
        // reaches the caller.
        if (!text::isDigitsOnly(tid) || !text::isDigitsOnly(pid)) {
            throw std::invalid_argument("Reply locate needs a tid and a pid made of digits.");
        }
        // Tested ahead of the cache, so a call canceled from the start does no cache work and
        // sends no request; it reports 0 probes used.
        if (canceled()) {
            trace.addStep(QStringLiteral("canceled_before_locate"));
            answer = ReplyPageLocateResult::canceled(budget, 0);
        } else {
            // The cache is made ready and given its size limit before the lookup. An exception
            // from any of these steps ends the locate as an error, since it is not treated as a
            // miss.
            co_await m_cache.ensureInitialized();
            co_await m_cache.configureMaxEntries(cacheSize);
            auto looking = m_cache.findExact(pid, tid);
            const std::optional<ReplyPageLocatorCacheEntry> hit = co_await std::move(looking);
            if (hit) {
                Json details = Json::object();
                details["resolvedPage"] = hit->resolvedPage;
                details["resolutionType"] = locateDetail::text(hit->resolutionType);
                details["message"] = locateDetail::text(hit->message);
                trace.addStep(QStringLiteral("cache_exact_hit"), std::move(details));
                // A hit skips the hint request and both strategies, and it is not written back to
                // the cache, because the put below belongs to the miss branch.
                answer = resultFromCacheEntry(*hit, budget);
            } else {
                trace.addStep(QStringLiteral("cache_exact_miss"));
                // The number may be absent even for a pid of digits only, so the strategies
                // receive it as an optional and get the text form as well.
                const std::optional<qint64> target = replyLocate::parsePidNumber(pid);
                {
                    Json details = Json::object();
                    details["rawPid"] = locateDetail::text(pid);
                    details["targetPidNumber"] = locateDetail::number(target);
                    trace.addStep(QStringLiteral("parse_target_pid"), std::move(details));
                }
                // Asked for only after a cache miss, as it costs a request. A failed hint arrives
                // here as none and the locate carries on.
                auto hinting = fetchOfficialHintPage(pid, tid);
                const std::optional<int> hint = co_await std::move(hinting);
                trace.addStep(QStringLiteral("official_hint_result"),
                              Json{{"officialHintRaw", locateDetail::number(hint)}});

                // Both strategies get this same input, and through it the same trace, so the steps
                // of a failed hint attempt stay in the record ahead of the legacy steps. It holds
                // references to locals of this coroutine and must not outlive it.
                const ReplyPageLocatorStrategyInput input{
                    m_threadDetail, m_cache, tid,  pid,      target,
                    budget,         stride,  hint, canceled, trace,
                };
                ReplyPageLocatorHintStrategy hintStrategy(input);
                auto hinted = hintStrategy.locate();
                answer = co_await std::move(hinted);
                // An empty answer means that the hint strategy could not settle the matter, not
                // that the reply is missing. A filled one is final whatever its type, so the
                // legacy strategy does not run after it.
                if (answer) {
                    trace.addStep(QStringLiteral("hint_range_terminal"), resultDetails(*answer));
                } else {
                    trace.addStep(QStringLiteral("hint_range_fallback_to_legacy"));
                    ReplyPageLocatorLegacyStrategy legacy(input);
                    auto located = legacy.locate();
                    answer = co_await std::move(located);
                    trace.addStep(QStringLiteral("legacy_terminal"), resultDetails(*answer));
                }
                // Both tests are needed: the page is optional and is dereferenced for the put, and
                // the type decides whether the answer is worth keeping.
                if (answer->resolvedPage && isCachedType(answer->resolutionType)) {
                    // Detached so that the caller need not wait for the cache write. The cache is
                    // passed as the context, and the values go in as arguments because the locate
                    // may finish first.
                    detach(m_cache.put(answer->message,
                                       replyPageResolutionTypeName(answer->resolutionType),
                                       *answer->resolvedPage, pid, tid),
                           &m_cache, QStringLiteral("remember a located reply page"));
                }
            }
        }
    } catch (...) {
        // Only captured here, because co_await is not allowed inside a catch handler and the log
        // record still has to be written.
        error = std::current_exception();
    }

    if (error) {
        const QString text = describeException(error);
        trace.addStep(QStringLiteral("exception_thrown"),
                      Json{{"error", locateDetail::text(text)}});
        qWarning().noquote() << QStringLiteral(
                                    "ReplyPageLocatorService failed for tid=%1 pid=%2: %3")
                                    .arg(tid, pid, text);
        // The record is written before the rethrow, which ends the coroutine. persistTraceRecord
        // swallows its own failures, so the caller gets the original exception and not a logging
        // one.
        co_await persistTraceRecord(trace.completeWithException(text));
        std::rethrow_exception(error);
    }
    co_await persistTraceRecord(trace.completeWithResult(*answer));
    co_return *answer;
}

// Asks the forum which page it believes holds the reply. The value is only a hint, so an answer
// without an object, unusable data and a standard exception all come back as none.
QCoro::Task<std::optional<int>> ReplyPageLocatorService::fetchOfficialHintPage(QString pid,
                                                                               QString tid)
{
    try {
        const ForumEndpoints& endpoints = m_client.endpoints();
        const QUrl url = forum_json_request::withQuery(
            endpoints.origin(endpoints.userSpaceHost) + hintPath,
            {{QStringLiteral("tid"), tid}, {QStringLiteral("pid"), pid}});
        auto sending = forum_json_request::send(m_client, HttpRequest::get(url));
        const forum_json_request::Answer answer = co_await std::move(sending);
        if (!answer.object) {
            co_return std::nullopt;
        }
        const std::optional<qint64> data =
            model_parsing::parseNullableInt(json::member(*answer.object, "data"));
        // The number is parsed as 64 bits and must fit a positive int before the cast: 12 is
        // accepted, while 0, -1 and 3000000000 give none.
        if (data && *data > 0 && *data <= std::numeric_limits<int>::max()) {
            co_return int(*data);
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << "Failed to get the reply page hint:" << e.what();
    }
    co_return std::nullopt;
}

// Writes a finished record if jump logs are on. The switch is a function read for each record, so
// a change applies from the next locate; an unset function counts as off.
QCoro::Task<> ReplyPageLocatorService::persistTraceRecord(ReplyPageLocatorLogRecord record)
{
    if (!m_generateJumpLogs || !m_generateJumpLogs()) {
        co_return;
    }
    try {
        // Whatever the sink throws stops here with a warning, so a failed log write cannot turn a
        // found page into an error.
        co_await m_logSink->writeRecord(std::move(record));
    } catch (...) {
        qWarning().noquote() << "Reply page locator log persistence failed:"
                             << describeException(std::current_exception());
    }
}
