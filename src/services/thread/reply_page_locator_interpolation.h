#pragma once

#include "models/thread/thread_detail.h"

#include <QString>

#include <optional>

class ReplyPageLocateTrace;

namespace replyLocate {

// Guesses the page of the target from two bracketing pages by their first pids:
// lower + floor((upper - lower) * (target - fL) / (fU - fL)), clamped to the two pages.
std::optional<int> computeInterpolatedPage(const ThreadDetail& pageA, const QString& stage,
                                           std::optional<qint64> targetNumber, int pageCount,
                                           ReplyPageLocateTrace& trace, const ThreadDetail& pageB);

} // namespace replyLocate
