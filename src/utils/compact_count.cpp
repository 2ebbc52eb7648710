/*
 * Caps large counts at a fixed text; negative counts print unchanged.
 */
#include "utils/compact_count.h"

QString formatCompactCount(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}
