/*
 * Holds one shared SystemClock, built on the first call.
 */
#include "utils/clock.h"

const Clock& Clock::system()
{
    static const SystemClock clock;
    return clock;
}
