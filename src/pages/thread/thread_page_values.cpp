/*
 * Derives labels, pid lists and section visibility from the thread data on each call, keeping no
 * state. The lighted section and the replies anchor share one rule, so lighted replies on page 1
 * bring the anchor with them.
 */
#include "pages/thread/thread_page_values.h"

#include "models/thread/thread_detail.h"
#include "utils/text_rules.h"
#include "viewModels/thread/thread_detail_view_model.h"

#include <QSet>

namespace threadPageValues {

QString resolveActiveFilterLabel(const ThreadDetailViewModel& viewModel)
{
    const std::optional<ThreadDetail>& detail = viewModel.detail();
    if (!detail) {
        return {};
    }
    const QString opName = detail->thread.meta.author.puname;
    // Tested before the identity filter, so the main post author's label wins if both are set.
    if (viewModel.isOnlyOp()) {
        return QStringLiteral("楼主 ") + opName;
    }
    const std::optional<AuthorIdentity>& filter = viewModel.authorIdentity();
    if (!filter) {
        return opName;
    }
    for (const SingleReplyFloor& reply : detail->replies) {
        const Author& author = reply.meta.author;
        // The filter holds one kind of id, so it is compared with the same kind on each reply. The
        // reply's id is trimmed first, the filter value is taken as it is.
        const QString id = filter->kind() == AuthorIdentityKind::puid ? author.puid : author.euid;
        if (text::trimmed(id) == filter->value()) {
            return author.puname;
        }
    }
    return QStringLiteral("指定用户");
}

// The set only finds duplicates, while the list keeps the order. On page 1, replies 5, 7 and
// lights 7, 9 give 5, 7, 9; on page 2 the lights are left out.
QStringList trackedReplyPids(const ThreadDetail& detail)
{
    QStringList pids;
    QSet<QString> seen;
    const auto add = [&](const QList<SingleReplyFloor>& replies) {
        for (const SingleReplyFloor& reply : replies) {
            if (!seen.contains(reply.pid)) {
                seen.insert(reply.pid);
                pids.append(reply.pid);
            }
        }
    };
    add(detail.replies);
    if (detail.page == 1) {
        add(detail.lights);
    }
    return pids;
}

bool showLightedSection(const ThreadDetail& detail)
{
    return detail.page == 1 && !detail.lights.isEmpty();
}

bool showRepliesAnchor(const ThreadDetail& detail)
{
    return detail.page == 1 && (showLightedSection(detail) || !detail.replies.isEmpty());
}

} // namespace threadPageValues
