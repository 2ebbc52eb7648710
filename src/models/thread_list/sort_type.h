#pragma once

#include <QString>

// The order of a thread list request.
enum class SortType { newestPublish, newestReply, essences };

// The request's "tab_type": 1, 2 or 3.
int sortTypeTabType(SortType sort);
// The label of the top bar; none for the essence order.
QString sortTypeLabel(SortType sort);
