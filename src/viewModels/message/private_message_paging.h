#pragma once

#include "models/private_message/private_message_page_info.h"

#include <QtGlobal>

// The paging rules the conversation list and the conversations share.
namespace private_message_paging {

// Both pages always hold up to this many items.
inline constexpr int pageSize = 10;

// The page block's nextPage when it lies above pageNum, else pageNum + 1 (never past the
// largest page number).
qint64 nextPageAfter(const PrivateMessagePageInfo& page);

// The page block says it is the last one, or fewer items than a full page came.
bool reachedEnd(const PrivateMessagePageInfo& page, qsizetype receivedItems);

} // namespace private_message_paging
