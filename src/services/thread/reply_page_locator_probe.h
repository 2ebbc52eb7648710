#pragma once

#include "models/thread/reply_page_locate_result.h"
#include "models/thread/thread_detail.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class ReplyPageLocateTrace;

namespace replyLocate {

using PagePtr = std::shared_ptr<const ThreadDetail>;
// The pages a probe session fetched, by page number.
using VisitedPages = std::map<int, PagePtr>;

// The answer of one probe: a fetched page, or a terminal result (cancelled, or a page test that
// already answered), or neither (budget spent, fetch failed).
struct ProbeOutcome {
    PagePtr page;
    std::optional<ReplyPageLocateResult> result;
    // The page came from the session's visited pages.
    bool reused = false;
};

// Fetches one page for a search step; the caller's session does the budget and cancellation.
using ProbeFunction = std::function<QCoro::Task<ProbeOutcome>(int page)>;

// Fetches the page through the probe (which must outlive the call); a terminal result is added
// to the trace as terminalStep before it is handed back.
QCoro::Task<ProbeOutcome> probeRecordingTerminal(const ProbeFunction& probe, int page,
                                                 QString terminalStep, ReplyPageLocateTrace& trace);

// The budget of the running strategy and its session's probe count, stamped on every result.
struct ProbeAccounting {
    int budget = 1;
    std::function<int()> probesUsed;
    // True once a counted probe was refused for want of budget.
    std::function<bool()> budgetExhausted;

    int used() const { return probesUsed ? probesUsed() : 0; }
    bool exhausted() const { return budgetExhausted && budgetExhausted(); }
    ReplyPageLocateResult exact(int page) const
    {
        return ReplyPageLocateResult::exact(page, budget, used());
    }
    ReplyPageLocateResult bracket(int page) const
    {
        return ReplyPageLocateResult::bracket(page, budget, used());
    }
    ReplyPageLocateResult tailLastPage(int page) const
    {
        return ReplyPageLocateResult::tailLastPage(page, budget, used());
    }
    ReplyPageLocateResult errorOutOfLowBound() const
    {
        return ReplyPageLocateResult::errorOutOfLowBound(budget, used());
    }
    ReplyPageLocateResult fallbackPage1() const
    {
        return ReplyPageLocateResult::fallbackPage1(budget, used());
    }
    ReplyPageLocateResult canceled() const
    {
        return ReplyPageLocateResult::canceled(budget, used());
    }
};

} // namespace replyLocate
