#pragma once

#include "services/thread/reply_page_locator_strategy_input.h"

#include <QCoro/QCoroTask>

#include <optional>

// Starts from the forum's page hint: tests the hint page, page 1 and the last page, narrows
// down by coarse samples and interpolation, then scans page by page. Gives none (the legacy
// strategy takes over) only when it cannot start: no numeric pid, no usable hint, or no hint
// page.
class ReplyPageLocatorHintStrategy {
public:
    explicit ReplyPageLocatorHintStrategy(ReplyPageLocatorStrategyInput input);

    QCoro::Task<std::optional<ReplyPageLocateResult>> locate();

private:
    ReplyPageLocatorStrategyInput m_in;
};
