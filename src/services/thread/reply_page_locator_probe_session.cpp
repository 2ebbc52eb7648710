/*
 * Serves the page fetches of one strategy run and keeps the state they share: the pages already
 * got, the count of probes spent and whether the budget ran out. A request passes the cancellation
 * test, then the visited pages, then the budget, and only then goes to the thread service. The
 * results built here and the accounting handed to the search steps read the same counters, so they
 * report the probes spent up to that moment.
 */
#include "services/thread/reply_page_locator_probe_session.h"

#include "services/thread/reply_page_locate_trace.h"
#include "services/thread/reply_page_locator_strategy_input.h"
#include "services/thread/thread_detail_service.h"

using namespace replyLocate;

ReplyPageLocatorProbeSession::ReplyPageLocatorProbeSession(
    const ReplyPageLocatorStrategyInput& input)
    : m_threadDetail(input.threadDetail)
    , m_tid(input.tid)
    , m_probeBudget(input.probeBudget)
    , m_isCanceled(input.isCanceled)
    , m_trace(input.trace)
{}

QCoro::Task<ProbeOutcome> ReplyPageLocatorProbeSession::fetchPage(int page, QString stage,
                                                                  bool countAgainstBudget)
{
    const auto visitedPage = m_visited.find(page);
    {
        Json details = Json::object();
        details["page"] = page;
        details["countAgainstBudget"] = countAgainstBudget;
        details["probesUsed"] = m_probesUsed;
        details["probeBudget"] = m_probeBudget;
        details["alreadyVisited"] = visitedPage != m_visited.end();
        m_trace.addStep(stage + QStringLiteral("_begin"), std::move(details));
    }
    // Tested before the visited pages, so a cancelled run ends even when the page is at hand.
    if (isCanceled()) {
        m_trace.addStep(stage + QStringLiteral("_canceled"), Json{{"page", page}});
        co_return ProbeOutcome{nullptr, canceledResult(), false};
    }
    // Must stay ahead of the budget test: a visited page can still be served after the last probe
    // is spent.
    if (visitedPage != m_visited.end()) {
        Json details = Json::object();
        details["page"] = page;
        m_trace.addStep(stage + QStringLiteral("_reuse_cached_page"),
                        locateDetail::withSummary(std::move(details), *visitedPage->second));
        co_return ProbeOutcome{visitedPage->second, std::nullopt, true};
    }
    // The flag marks a refusal, not the last probe spent. With a budget of 3, the third new page
    // is fetched and the flag stays false; the fourth sets it and returns an empty outcome.
    if (countAgainstBudget && m_probesUsed >= m_probeBudget) {
        m_budgetExhausted = true;
        Json details = Json::object();
        details["page"] = page;
        details["probesUsed"] = m_probesUsed;
        details["probeBudget"] = m_probeBudget;
        m_trace.addStep(stage + QStringLiteral("_budget_reached"), std::move(details));
        co_return ProbeOutcome{};
    }
    if (countAgainstBudget) {
        // Before the fetch: a failed fetch costs a probe too.
        ++m_probesUsed;
    }
    auto fetching = m_threadDetail.getThreadDetail(m_tid, page);
    Result<ThreadDetail> fetched = co_await std::move(fetching);
    // The run may have been cancelled while the fetch was awaited. The probe stays counted, but
    // the page is dropped and not kept as visited.
    if (isCanceled()) {
        Json details = Json::object();
        details["page"] = page;
        details["probesUsed"] = m_probesUsed;
        m_trace.addStep(stage + QStringLiteral("_canceled_after_fetch"), std::move(details));
        co_return ProbeOutcome{nullptr, canceledResult(), false};
    }
    // Nothing is stored for a failed page, so asking for it again fetches again and, if counted,
    // costs another probe.
    if (fetched.isFailure()) {
        m_trace.addStep(stage + QStringLiteral("_detail_missing"), Json{{"page", page}});
        co_return ProbeOutcome{};
    }
    auto detail = std::make_shared<const ThreadDetail>(std::move(fetched.data()));
    // Keyed by the number asked for, which is also what the lookup above uses.
    m_visited[page] = detail;
    Json details = Json::object();
    details["page"] = page;
    m_trace.addStep(stage + QStringLiteral("_success"),
                    locateDetail::withSummary(std::move(details), *detail));
    co_return ProbeOutcome{detail, std::nullopt, false};
}

Json ReplyPageLocatorProbeSession::budgetDetails() const
{
    Json details = Json::object();
    details["probesUsed"] = m_probesUsed;
    details["probeBudget"] = m_probeBudget;
    return details;
}

ReplyPageLocateResult ReplyPageLocatorProbeSession::canceledResult() const
{
    return ReplyPageLocateResult::canceled(m_probeBudget, m_probesUsed);
}

ReplyPageLocateResult ReplyPageLocatorProbeSession::fallbackPage1Result() const
{
    return ReplyPageLocateResult::fallbackPage1(m_probeBudget, m_probesUsed);
}

void ReplyPageLocatorProbeSession::recordBudgetExhausted(const QString& stepName)
{
    if (!m_budgetExhausted || m_budgetExhaustionRecorded) {
        return;
    }
    // Set even when no step name is given, so a later call with a name adds nothing.
    m_budgetExhaustionRecorded = true;
    if (!stepName.isEmpty()) {
        m_trace.addStep(stepName);
    }
}

ProbeAccounting ReplyPageLocatorProbeSession::accounting() const
{
    ProbeAccounting accounting;
    accounting.budget = m_probeBudget;
    // Both lambdas read this session's live members, so the accounting must not be used after the
    // session is gone.
    accounting.probesUsed = [this] { return m_probesUsed; };
    accounting.budgetExhausted = [this] { return m_budgetExhausted; };
    return accounting;
}
