/*
 * Runs one probe and records a terminal result on the trace before passing the outcome on; a page
 * or an empty outcome adds nothing here.
 */
#include "services/thread/reply_page_locator_probe.h"

#include "services/thread/reply_page_locate_trace.h"

namespace replyLocate {

QCoro::Task<ProbeOutcome> probeRecordingTerminal(const ProbeFunction& probe, int page,
                                                 QString terminalStep, ReplyPageLocateTrace& trace)
{
    ProbeOutcome outcome = co_await probe(page);
    if (outcome.result) {
        trace.addResultStep(terminalStep, *outcome.result);
    }
    co_return outcome;
}

} // namespace replyLocate
