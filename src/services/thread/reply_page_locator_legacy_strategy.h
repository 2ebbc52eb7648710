#pragma once

#include "services/thread/reply_page_locator_strategy_input.h"

#include <QCoro/QCoroTask>

// Starts from page 1: tests page 1, the hint page and the last page, narrows down by coarse
// samples and interpolation, walks by first pids and then tries the remaining pages in order.
// Always answers, with page 1 at worst.
class ReplyPageLocatorLegacyStrategy {
public:
    explicit ReplyPageLocatorLegacyStrategy(ReplyPageLocatorStrategyInput input);

    QCoro::Task<ReplyPageLocateResult> locate();

private:
    ReplyPageLocatorStrategyInput m_in;
};
