#include "viewModels/message/private_message_paging.h"

#include <limits>

namespace private_message_paging {

qint64 nextPageAfter(const PrivateMessagePageInfo& page)
{
    if (page.nextPage > page.pageNum) {
        return page.nextPage;
    }
    if (page.pageNum == std::numeric_limits<qint64>::max()) {
        return page.pageNum;
    }
    return page.pageNum + 1;
}

bool reachedEnd(const PrivateMessagePageInfo& page, qsizetype receivedItems)
{
    return page.isEnd != 0 || receivedItems < pageSize;
}

} // namespace private_message_paging
