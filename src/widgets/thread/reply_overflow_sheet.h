#pragma once

#include <functional>

class QWidget;
class SheetHost;

// What the more-actions sheet of a reply offers; a missing callback is empty.
struct ReplyOverflowActions {
    // The reply is the signed-in user's own: no "举报".
    bool isOwnReply = false;
    std::function<void()> onOnlyThisAuthorTap;
    std::function<void()> onReportTap;
    std::function<void()> onUnlightTap;
};

// Opens the reply's more-actions sheet (key "reply-overflow-actions-sheet") over the window of
// the context: "只看TA" (only with its callback) and "点灭" (always) close the sheet and then
// run their callback; "举报" (not on the user's own reply, only with its callback) runs its
// callback at once and leaves the sheet open under the report flow. Returns the opened sheet,
// which deletes itself once closed; none without a context.
SheetHost* showReplyOverflowActionsSheet(QWidget* context, ReplyOverflowActions actions);
