#pragma once

#include "support/try_hang_guard.h"
#include "widgets/common/lazy_card_column.h"

#include <QTest>
#include <QWidget>

#include <algorithm>

namespace testCards {

// Waits until every card column under the root has made the cards in and near sight that
// wait for a later turn of the event loop.
inline bool waitForCards(const QWidget* root)
{
    return QTest::qWaitFor(
        [root] {
            const QList<LazyCardColumn*> columns = root->findChildren<LazyCardColumn*>();
            return std::none_of(columns.cbegin(), columns.cend(), [](const LazyCardColumn* column) {
                return column->cardsPending();
            });
        },
        kTryHangGuardMs);
}

} // namespace testCards
