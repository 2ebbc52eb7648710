/*
 * Turns a list of actions into the tiles of a sheet and runs the one that was chosen. A tile
 * carries only a key made of a prefix and the action's id, so the same key is built again after
 * the choice to find the action.
 */
#include "widgets/thread/thread_bottom_bar_overflow_sheet.h"

#include "utils/detach.h"
#include "widgets/common/sheet_host.h"

namespace {

const QString kKeyPrefix = QStringLiteral("thread-bottom-bar-more-");

} // namespace

void showThreadBottomBarOverflowSheet(QWidget* context, QList<ThreadBottomBarActionSpec> actions)
{
    if (!context || actions.isEmpty()) {
        return;
    }
    auto* sheet = new SheetHost(context, QStringLiteral("thread-bottom-bar-more-sheet"));
    sheet->setTitle(QStringLiteral("更多操作"));
    for (const ThreadBottomBarActionSpec& action : std::as_const(actions)) {
        SheetAction tile;
        tile.key = kKeyPrefix + action.id;
        tile.icon = action.icon;
        tile.title = action.label;
        tile.enabled = action.enabled;
        tile.selected = action.selected;
        sheet->addAction(tile);
    }
    // The callback holds its own copy of the list, so it does not depend on the parameter
    // outliving this call.
    detach(sheet->openAndWait(), context, QStringLiteral("open the more actions sheet"),
           [actions](const std::optional<QVariant>& chosen) {
               if (!chosen) {
                   return;
               }
               const QString key = chosen->toString();
               for (const ThreadBottomBarActionSpec& action : actions) {
                   // A disabled action or one without onTap is passed over, and the search goes
                   // on.
                   if (kKeyPrefix + action.id == key && action.enabled && action.onTap) {
                       action.onTap();
                       break;
                   }
               }
           });
}
