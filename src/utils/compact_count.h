#pragma once

#include <QString>

// A count as count chips and pills show it: the number up to 99, "99+" from 100 on.
QString formatCompactCount(int count);
