/*
 * Declares the thread page, its reply sheet and the composer for new and edited threads. Each
 * builder that takes ids trims and checks them first and returns the shared error page when one
 * fails, so the pages receive only checked ids. threadRoutes() ties the builders to paths and
 * returns the routes in an order that the route table relies on.
 */
#include "routes/thread_routes.h"

#include "navigation/app_routes.h"
#include "navigation/models/thread_reply_composer_route_data.h"
#include "pages/composer/create_thread_page.h"
#include "pages/composer/reply_composer_sheet.h"
#include "pages/thread/thread_page.h"
#include "routes/route_pages.h"
#include "utils/app_context.h"
#include "utils/text_rules.h"

namespace threadRoutes {

namespace {

const QString kInvalidThread = QStringLiteral("帖子参数无效，无法打开详情页。");

// Ids go into forum paths: digits only.
bool isValidId(const std::optional<QString>& value)
{
    // Absent is valid because the query ids are optional; a value that is present must pass the
    // digits check.
    return !value || text::isDigitsOnly(*value);
}

QWidget* buildThreadPage(AppContext& context, const RouteState& state)
{
    // A missing path parameter turns into an empty string, so the check below handles it without a
    // separate case.
    const QString tid =
        text::trimmed(state.pathParameter(QStringLiteral("tid")).value_or(QString()));
    const auto targetPid = text::trimOrAbsent(state.queryParameter(QStringLiteral("targetPid")));
    const auto onlyEuid = text::trimOrAbsent(state.queryParameter(QStringLiteral("onlyEuid")));
    const auto onlyPuid = text::trimOrAbsent(state.queryParameter(QStringLiteral("onlyPuid")));
    // One bad id rejects the whole location: with tid "12" and targetPid "7x" the error page is
    // shown, not thread 12 without its target.
    if (!text::isDigitsOnly(tid) || !isValidId(targetPid) || !isValidId(onlyEuid) ||
        !isValidId(onlyPuid)) {
        return routePages::invalidParameters(kInvalidThread);
    }
    // The page keeps its location in step itself: a later location of the same route replaces
    // this one in place and keeps the page.
    return new ThreadPage(context, tid,
                          AppRoutes::parseThreadPage(state.queryParameter(QStringLiteral("page"))),
                          targetPid, onlyEuid, onlyPuid);
}

// Needs two ids: tid comes from the parent route's part of the path and pid from the sheet's own
// part. Both are required, so neither goes through isValidId(), which would let an absent value
// pass.
QWidget* buildReplySheet(AppContext& context, const RouteState& state)
{
    const QString tid =
        text::trimmed(state.pathParameter(QStringLiteral("tid")).value_or(QString()));
    const QString pid =
        text::trimmed(state.pathParameter(QStringLiteral("pid")).value_or(QString()));
    if (!text::isDigitsOnly(tid) || !text::isDigitsOnly(pid)) {
        return routePages::invalidParameters(kInvalidThread);
    }
    // Extra data it cannot read counts as none.
    const ThreadReplyComposerRouteData data = ThreadReplyComposerRouteData::tryParse(state.extra)
                                                  .value_or(ThreadReplyComposerRouteData());
    // An absent label and an empty one both give the default text, so the sheet does not open with
    // an empty label.
    const QString label = data.contextLabel && !data.contextLabel->isEmpty()
                              ? *data.contextLabel
                              : QStringLiteral("回复该内容");
    // The sheet closes through the route's sheet, which asks the router to pop it.
    return replyComposerSheet::create(context, tid, pid, label, data.contextPreview, false);
}

QWidget* buildCreateThread(AppContext& context, const RouteState&)
{
    // The page's back asks first when something is written.
    return new CreateThreadPage(context, std::nullopt);
}

QWidget* buildEditThread(AppContext& context, const RouteState& state)
{
    const QString tid =
        text::trimmed(state.pathParameter(QStringLiteral("editTid")).value_or(QString()));
    if (!text::isDigitsOnly(tid)) {
        return routePages::invalidParameters(kInvalidThread);
    }
    // The same page serves both composer routes: a tid means editing that thread, and nullopt, as
    // in buildCreateThread(), means a new one.
    return new CreateThreadPage(context, tid);
}

} // namespace

std::vector<RouteDefinition> threadRoutes()
{
    // The reply route is completed first because it is moved into the thread route below. Its
    // relative path makes "/thread/12/reply/34" give tid "12" and pid "34".
    RouteDefinition reply;
    reply.path = QStringLiteral("reply/:pid");
    reply.name = QStringLiteral("threadReplyComposer");
    reply.builder = buildReplySheet;
    reply.page.transition = PageTransitionKind::sheet;
    reply.page.forwardMs = 220;
    reply.page.reverseMs = 180;
    // The sheet leaves the thread page visible beneath it, so the route is not opaque and a
    // barrier of 0.54 opacity lies between the two.
    reply.page.opaque = false;
    reply.page.barrierDismissible = true;
    reply.page.barrierOpacity = 0.54;
    reply.page.barrierLabel = QStringLiteral("关闭");
    reply.page.sheetSetup = replyComposerSheet::frameSheet;

    RouteDefinition thread;
    thread.path = QStringLiteral("/thread/:tid");
    thread.name = QStringLiteral("threadDetail");
    thread.builder = buildThreadPage;
    thread.routes.push_back(std::move(reply));

    RouteDefinition create;
    create.path = QStringLiteral("/compose/thread");
    create.name = QStringLiteral("createThread");
    create.builder = buildCreateThread;

    RouteDefinition edit;
    // The parameter is named editTid and not tid, and buildEditThread() reads it by that name;
    // both must change together.
    edit.path = QStringLiteral("/compose/thread/edit/:editTid");
    edit.name = QStringLiteral("editThread");
    edit.builder = buildEditThread;

    // Callers pick entries by index: 0 is create, 1 is edit, 2 is thread. The route table puts the
    // login route between the second and the third.
    std::vector<RouteDefinition> routes;
    routes.push_back(std::move(create));
    routes.push_back(std::move(edit));
    routes.push_back(std::move(thread));
    return routes;
}

} // namespace threadRoutes
