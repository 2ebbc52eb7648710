#pragma once

#include "services/thread/reply_page_locator_probe.h"
#include "utils/json.h"

#include <QString>

#include <functional>

class ReplyPageLocateTrace;
class ThreadDetailService;
struct ReplyPageLocatorStrategyInput;

// One strategy run's page fetches: every page comes through fetchPage, which polls the
// cancellation test, reuses pages fetched before for free and counts the others against the
// budget. Pages land in the thread page cache as usual.
class ReplyPageLocatorProbeSession {
public:
    // Fetches the input's thread within its budget, polls its cancellation test and records
    // into its trace.
    explicit ReplyPageLocatorProbeSession(const ReplyPageLocatorStrategyInput& input);

    ReplyPageLocatorProbeSession(const ReplyPageLocatorProbeSession&) = delete;
    ReplyPageLocatorProbeSession& operator=(const ReplyPageLocatorProbeSession&) = delete;

    // stage is "hint_probe" or "legacy_probe"; it prefixes the trace steps.
    QCoro::Task<replyLocate::ProbeOutcome> fetchPage(int page, QString stage,
                                                     bool countAgainstBudget = true);

    ReplyPageLocateResult canceledResult() const;
    ReplyPageLocateResult fallbackPage1Result() const;
    // Once per session, when the budget ran out: adds the step, if named.
    void recordBudgetExhausted(const QString& stepName = QString());

    bool isCanceled() const { return m_isCanceled && m_isCanceled(); }
    int probesUsed() const { return m_probesUsed; }
    int probeBudget() const { return m_probeBudget; }
    // probesUsed and probeBudget, for a step's details.
    Json budgetDetails() const;
    bool budgetExhausted() const { return m_budgetExhausted; }
    void markBudgetExhausted() { m_budgetExhausted = true; }
    const replyLocate::VisitedPages& visited() const { return m_visited; }
    // The budget and the live probe count, for results built by the search steps.
    replyLocate::ProbeAccounting accounting() const;

private:
    ThreadDetailService& m_threadDetail;
    QString m_tid;
    int m_probeBudget;
    std::function<bool()> m_isCanceled;
    ReplyPageLocateTrace& m_trace;
    replyLocate::VisitedPages m_visited;
    int m_probesUsed = 0;
    bool m_budgetExhausted = false;
    bool m_budgetExhaustionRecorded = false;
};
