/*
 * Keeps the router's location in step with the view model's page number and author filter. sync
 * builds the location and remembers it, and a zero timer then runs replaceIfNeeded, which compares
 * it with the router's current one and replaces the route only when they differ and this thread's
 * page is the one on show.
 */
#include "pages/thread/thread_page_route_sync.h"

#include "navigation/app_navigation_extensions.h"
#include "navigation/app_routes.h"
#include "viewModels/thread/thread_detail_view_model.h"

#include <QTimer>
#include <QWidget>

namespace {

struct FilterIds {
    std::optional<QString> euid;
    std::optional<QString> puid;
};

FilterIds filterIds(const ThreadDetailViewModel& viewModel)
{
    FilterIds ids;
    // At most one of the two ids is set, by the kind of the filter.
    if (const auto& filter = viewModel.authorIdentity()) {
        (filter->kind() == AuthorIdentityKind::euid ? ids.euid : ids.puid) = filter->value();
    }
    return ids;
}

} // namespace

ThreadPageRouteSync::ThreadPageRouteSync(QWidget* page, const ThreadDetailViewModel& viewModel)
    : QObject(page)
    , m_page(page)
    , m_viewModel(viewModel)
{}

std::optional<QString> ThreadPageRouteSync::locationFor(const ThreadDetailViewModel& viewModel)
{
    const FilterIds ids = filterIds(viewModel);
    ThreadDetailLocationOptions options;
    options.page = viewModel.page();
    options.onlyEuid = ids.euid;
    options.onlyPuid = ids.puid;
    return AppRoutes::threadDetailLocation(viewModel.tid(), options);
}

void ThreadPageRouteSync::sync()
{
    const std::optional<QString> location = locationFor(m_viewModel);
    if (!location || location == m_lastSynced) {
        return;
    }
    // Remembered before the timer runs, so repeated calls with the same location start no second
    // one; the timer is bound to this object and does not fire after its destruction.
    m_lastSynced = location;
    QTimer::singleShot(0, this, [this] { replaceIfNeeded(); });
}

void ThreadPageRouteSync::replaceIfNeeded()
{
    if (!m_page || !m_lastSynced) {
        return;
    }
    const std::optional<QUrl> current = AppNavigationExtensions::currentRouterUri(m_page);
    if (!current || current->isEmpty()) {
        return;
    }
    // Another page over this one (the reply composer, the gallery) keeps its location.
    if (current->path() != AppRoutes::threadDetailPathForTid(m_viewModel.tid()) ||
        current->toString() == *m_lastSynced) {
        return;
    }
    // Read again now, as the filter may have changed since sync started the timer.
    const FilterIds ids = filterIds(m_viewModel);
    AppNavigationExtensions::replaceThreadDetail(m_page, m_viewModel.tid(), m_viewModel.page(),
                                                 ids.euid, ids.puid);
}
