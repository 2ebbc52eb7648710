/*
 * Drives a Router inside a real window, as a user and a page would, and checks what is shown,
 * which location it reports and what each push answers. table() builds a route table with a
 * two-branch shell, plain pages, sheets, redirects and a failing builder; its pages are bare
 * widgets found again by object name. push() ties the task of a push to an Outcome, which a test
 * polls after it pops or goes elsewhere. Each test starts with a new Router at "/" with animations
 * off, and the tests about movement turn them on.
 */
#include "router/page_stack.h"
#include "router/page_transition_overlay.h"
#include "router/route_entry.h"
#include "router/route_sheet_frame.h"
#include "router/router.h"
#include "router/shell_navigation_state.h"
#include "utils/app_context.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// What a push answered, once it has.
struct Outcome {
    bool done = false;
    QVariant value;
};

// Waits for a push and files its answer. Both parameters are taken by value because a coroutine
// can outlive the call: its frame then owns the task and a share of the outcome, while references
// would dangle once push() returns.
QCoro::Task<> keep(QCoro::Task<QVariant> task, std::shared_ptr<Outcome> outcome)
{
    outcome->value = co_await std::move(task);
    // Set last, so a test that sees done finds the value already in place.
    outcome->done = true;
}

// Makes a builder whose page can be found by name: with a parameter, named("detail-", "id") gives
// /detail/5 the name "detail-5"; without one, the name is the prefix. The name is set once, so a
// page kept for a new location goes on under its old name.
PageBuilder named(const QString& prefix, const QString& parameter = QString())
{
    // Captured by copy, since the builder runs after these arguments are gone.
    return [prefix, parameter](AppContext&, const RouteState& state) -> QWidget* {
        auto* page = new QWidget;
        page->setObjectName(parameter.isEmpty()
                                ? prefix
                                : prefix + state.pathParameter(parameter).value_or(QString()));
        return page;
    };
}

RouteDefinition route(const QString& path, PageBuilder builder)
{
    RouteDefinition definition;
    definition.path = path;
    definition.builder = std::move(builder);
    return definition;
}

// A page shown in a sheet over the page below.
RouteDefinition sheet(const QString& path, bool dismissible, double barrierOpacity = 0.54)
{
    RouteDefinition definition = route(path, [](AppContext&, const RouteState& state) -> QWidget* {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("sheet-page"));
        page->setMinimumHeight(200);
        auto* field = new QLineEdit(page);
        // The name carries the whole location, such as "sheet-field-/sheet", and the field gives
        // the sheet something to take the focus.
        field->setObjectName(QStringLiteral("sheet-field-") + state.location);
        return page;
    });
    definition.page.transition = PageTransitionKind::sheet;
    definition.page.reverseMs = 180;
    // Not opaque: the page below must stay visible behind the sheet.
    definition.page.opaque = false;
    definition.page.barrierDismissible = dismissible;
    definition.page.barrierOpacity = barrierOpacity;
    definition.page.barrierLabel = QStringLiteral("关闭");
    return definition;
}

RouteDefinition redirect(const QString& path, std::function<QString(const RouteState&)> target)
{
    RouteDefinition definition;
    definition.path = path;
    definition.redirect = [target](const RouteState& state) -> std::optional<QString> {
        return target(state);
    };
    return definition;
}

RouteTable table()
{
    RouteTable table;
    ShellRouteDefinition shell;
    shell.builder = [](AppContext&, ShellNavigationState& state) -> QWidget* {
        auto* widget = new QWidget;
        widget->setObjectName(QStringLiteral("shell"));
        auto* layout = new QVBoxLayout(widget);
        layout->addWidget(state.branchView());
        return widget;
    };
    RouteDefinition home = route(QStringLiteral("/"), named(QStringLiteral("home")));
    home.routes.push_back(route(QStringLiteral("detail/:id"),
                                named(QStringLiteral("detail-"), QStringLiteral("id"))));
    RouteDefinition cover =
        route(QStringLiteral("cover/:id"), named(QStringLiteral("cover-"), QStringLiteral("id")));
    // Placed under "/" by its path but shown on the root stack, where it covers the shell. The
    // flag must be set before push_back, which copies the definition.
    cover.onRootNavigator = true;
    home.routes.push_back(cover);
    RouteDefinition second = route(QStringLiteral("/second"), named(QStringLiteral("second")));
    second.routes.push_back(route(QStringLiteral("deep"), named(QStringLiteral("deep"))));
    shell.branches = {{NavigatorKey{QStringLiteral("firstBranch")}, {home}, QString()},
                      {NavigatorKey{QStringLiteral("secondBranch")}, {second}, QString()}};
    table.shell = shell;

    RouteDefinition page =
        route(QStringLiteral("/page/:id"), named(QStringLiteral("page-"), QStringLiteral("id")));
    page.routes.push_back(route(QStringLiteral("sub"), named(QStringLiteral("sub"))));
    table.routes.push_back(page);
    RouteDefinition tabs = route(QStringLiteral("/tabs"), named(QStringLiteral("tabs")));
    // With this, /tabs?tab=a and /tabs?tab=b share one page under go(); /page/:id lacks it and
    // gets a new page.
    tabs.keepsPageOnQueryChange = true;
    table.routes.push_back(tabs);
    table.routes.push_back(sheet(QStringLiteral("/sheet"), true));
    table.routes.push_back(sheet(QStringLiteral("/fixed-sheet"), false));
    table.routes.push_back(sheet(QStringLiteral("/light-sheet"), true, 0.25));
    table.routes.push_back(redirect(QStringLiteral("/old"),
                                    [](const RouteState&) { return QStringLiteral("/page/1"); }));
    table.routes.push_back(redirect(QStringLiteral("/loop-a"),
                                    [](const RouteState&) { return QStringLiteral("/loop-b"); }));
    table.routes.push_back(redirect(QStringLiteral("/loop-b"),
                                    [](const RouteState&) { return QStringLiteral("/loop-a"); }));
    // Each hop leads to the next number, /hop/0 to /hop/1 and so on, so no location comes twice
    // and only a limit on the number of redirects can end it.
    table.routes.push_back(
        redirect(QStringLiteral("/hop/:n"), [](const RouteState& state) -> QString {
            return QStringLiteral("/hop/") +
                   QString::number(state.pathParameter(QStringLiteral("n"))->toInt() + 1);
        }));
    // Throws instead of returning a page, to show that the router puts the error page in its
    // place.
    table.routes.push_back(
        route(QStringLiteral("/throws"), [](AppContext&, const RouteState&) -> QWidget* {
            throw std::runtime_error("boom");
        }));
    table.errorBuilder = [](AppContext&, const RouteState& state) -> QWidget* {
        auto* label = new QLabel(state.error);
        label->setObjectName(QStringLiteral("error-page"));
        return label;
    };
    return table;
}

} // namespace

class TestRouter final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<Router> m_router;

    Router& router() { return *m_router; }

    QWidget* page(const QString& name) const { return m_window->findChild<QWidget*>(name); }

    // False for a page that is gone as well as for one that is hidden. A widget also counts as
    // hidden when a parent is, so covering the shell hides each page in it.
    bool shown(const QString& name) const
    {
        QWidget* widget = page(name);
        return widget && widget->isVisible();
    }

    // The sheet shown and not leaving, if any.
    RouteSheetFrame* shownSheet() const
    {
        auto* frame = m_window->findChild<RouteSheetFrame*>(QStringLiteral("route-sheet-frame"));
        // A popped sheet stays visible while it slides out, so visibility alone would still count
        // it.
        return frame && frame->isVisible() && !frame->isLeaving() ? frame : nullptr;
    }

    // Starts a push and returns before it is answered. The caller keeps the task in holder, next
    // to the outcome, for as long as it waits. Since the tests look for the page right after this
    // call, the push must show it without a turn of the event loop.
    std::shared_ptr<Outcome> push(const QString& location, QCoro::Task<>& holder)
    {
        auto outcome = std::make_shared<Outcome>();
        holder = keep(router().push(location), outcome);
        return outcome;
    }

private Q_SLOTS:
    void init()
    {
        m_context = std::make_unique<AppContext>();
        m_window = std::make_unique<QWidget>();
        m_router = std::make_unique<Router>(table(), NavigatorKey{QStringLiteral("rootNavigator")});
        // Without animations no overlay or leaving sheet lingers between the steps of a test.
        m_router->setAnimationsEnabled(false);
        auto* layout = new QVBoxLayout(m_window.get());
        // No margins, so the root view is as large as the window; the test that resizes the window
        // relies on this when it compares sizes.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_router->createRootView(*m_context, m_window.get()));
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window goes first and takes the root view and its pages with it while the Router and
        // the context still exist. Left to the destructors, the order would be the reverse of the
        // declarations, with the Router gone before the window.
        m_window.reset();
        m_router.reset();
        m_context.reset();
    }

    void startsAtTheInitialLocation()
    {
        QCOMPARE(router().currentLocation(), QStringLiteral("/"));
        QVERIFY(shown(QStringLiteral("home")));
        QVERIFY(shown(QStringLiteral("shell")));
        QVERIFY(!router().canPop());
        QCOMPARE(router().rootView()->key().debugLabel, QStringLiteral("rootNavigator"));
        QCOMPARE(Router::of(page(QStringLiteral("home"))), &router());
        // The window holds the root view but is not in it, so no router is found from there.
        QCOMPARE(Router::of(m_window.get()), nullptr);
    }

    void pushAnswersWhatPopIsGiven()
    {
        QCoro::Task<> holder;
        const auto outcome = push(QStringLiteral("/page/7"), holder);
        QVERIFY(shown(QStringLiteral("page-7")));
        QVERIFY(!shown(QStringLiteral("shell")));
        QCOMPARE(router().currentLocation(), QStringLiteral("/page/7"));
        QVERIFY(router().canPop());
        QPointer<QWidget> pushed = page(QStringLiteral("page-7"));
        QCOMPARE(router().stateOf(pushed)->pathParameter(QStringLiteral("id")),
                 QStringLiteral("7"));

        router().pop(QStringLiteral("done"));
        // The answer and the deletion of the page may each need a turn of the event loop, so both
        // are polled.
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, QVariant(QStringLiteral("done")));
        QTRY_VERIFY(!pushed);
        QVERIFY(shown(QStringLiteral("home")));
        QCOMPARE(router().currentLocation(), QStringLiteral("/"));
    }

    void goTearsDownPushedPagesWithoutResult()
    {
        QCoro::Task<> first;
        QCoro::Task<> second;
        const auto one = push(QStringLiteral("/page/1"), first);
        const auto two = push(QStringLiteral("/page/2"), second);
        QPointer<QWidget> pageOne = page(QStringLiteral("page-1"));
        // The covered page is hidden, not deleted, until go() clears the stack.
        QVERIFY(!pageOne->isVisible());
        router().go(QStringLiteral("/"));
        QTRY_VERIFY(one->done && two->done);
        // go() must answer the waiting pushes too, with an invalid QVariant; without an answer
        // their callers would wait for ever.
        QVERIFY(!one->value.isValid());
        QVERIFY(!two->value.isValid());
        QTRY_VERIFY(!pageOne);
        QVERIFY(shown(QStringLiteral("home")));
        QVERIFY(!router().canPop());
    }

    void replaceKeepsAPageOfTheSameRoute()
    {
        QCoro::Task<> holder;
        const auto outcome = push(QStringLiteral("/page/1"), holder);
        QPointer<QWidget> kept = page(QStringLiteral("page-1"));
        router().replace(QStringLiteral("/page/2?x=%20y"));
        // The same route /page/:id matches, so the widget stays though the id went from 1 to 2;
        // its state is what changes.
        QVERIFY(kept && kept->isVisible());
        QCOMPARE(router().currentLocation(), QStringLiteral("/page/2?x=%20y"));
        const auto state = router().stateOf(kept);
        QCOMPARE(state->pathParameter(QStringLiteral("id")), QStringLiteral("2"));
        // The location keeps its escapes, while queryParameter() gives the decoded text.
        QCOMPARE(state->queryParameter(QStringLiteral("x")), QStringLiteral(" y"));

        // Another route: another page in the same place; the pusher still waits.
        router().replace(QStringLiteral("/page/2/sub"));
        QTRY_VERIFY(!kept);
        QVERIFY(shown(QStringLiteral("sub")));
        QVERIFY(!outcome->done);
        // The answer goes to the push of /page/1, although the location was replaced twice since.
        router().pop(42);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, QVariant(42));
    }

    void goKeepsAPageWhoseQueryAloneChanged_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("kept");
        QTest::newRow("route that keeps its page") << "/tabs?tab=a"
                                                   << "/tabs?tab=b" << true;
        QTest::newRow("route that keeps its page, query gone") << "/tabs?tab=a"
                                                               << "/tabs" << true;
        // go() is stricter here than replace(), which kept a page of this route even when its id
        // changed.
        QTest::newRow("other routes build a new page") << "/page/1?x=1"
                                                       << "/page/1?x=2" << false;
    }
    void goKeepsAPageWhoseQueryAloneChanged()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, kept);
        router().go(first);
        QPointer<QWidget> before = router().rootView()->top()->page;
        QVERIFY(before);
        // One go() gives one signal, whether the page is kept or built anew.
        QSignalSpy announced(&router(), &Router::locationChanged);
        router().go(second);
        QCOMPARE(router().currentLocation(), second);
        QCOMPARE(announced.size(), 1);
        if (kept) {
            QVERIFY(router().rootView()->top()->page == before);
            QCOMPARE(router().stateOf(before)->location, second);
        } else {
            QTRY_VERIFY(!before);
        }
    }

    void redirectsAndErrors_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("landsOn");
        QTest::addColumn<QString>("error");
        QTest::newRow("redirect") << "/old"
                                  << "/page/1"
                                  << "";
        QTest::newRow("loop") << "/loop-a"
                              << ""
                              << "Redirect loop detected: /loop-a => /loop-b => /loop-a";
        // Six redirects, from /hop/0 to /hop/6, end the chain; the message lists all seven
        // locations.
        QTest::newRow("too many") << "/hop/0"
                                  << ""
                                  << "Too many redirects: /hop/0 => /hop/1 => /hop/2 => /hop/3 "
                                     "=> /hop/4 => /hop/5 => /hop/6";
        QTest::newRow("no route") << "/nowhere"
                                  << ""
                                  << "No route for location: /nowhere";
        // /page/:id matches the start, but the rest has no route, so the whole location fails
        // rather than landing on /page/1.
        QTest::newRow("no route below a page") << "/page/1/other"
                                               << ""
                                               << "No route for location: /page/1/other";
        QTest::newRow("relative") << "page/1"
                                  << ""
                                  << "Invalid location: page/1";
        QTest::newRow("builder fails") << "/throws"
                                       << ""
                                       << "boom";
    }

    void redirectsAndErrors()
    {
        QFETCH(QString, location);
        QFETCH(QString, landsOn);
        QFETCH(QString, error);
        if (location == u"/throws") {
            // Covers one build only: the go() further down builds the page again and needs its
            // own.
            QTest::ignoreMessage(QtWarningMsg, "Failed to build the page of /throws: boom");
        }
        QCoro::Task<> holder;
        const auto outcome = push(location, holder);
        auto* errorPage = qobject_cast<QLabel*>(page(QStringLiteral("error-page")));
        if (error.isEmpty()) {
            QVERIFY(!errorPage);
            QCOMPARE(router().currentLocation(), landsOn);
        } else {
            QVERIFY(errorPage && errorPage->isVisible());
            QCOMPARE(errorPage->text(), error);
        }
        // A pushed error page lies on the stack like another page and answers its pusher when
        // popped.
        QVERIFY(router().canPop());
        router().pop();
        QTRY_VERIFY(outcome->done);

        // go() shows the error page alone.
        if (!error.isEmpty()) {
            if (location == u"/throws") {
                QTest::ignoreMessage(QtWarningMsg, "Failed to build the page of /throws: boom");
            }
            router().go(location);
            QVERIFY(shown(QStringLiteral("error-page")));
            QVERIFY(!router().canPop());
            router().go(QStringLiteral("/"));
            QVERIFY(shown(QStringLiteral("home")));
        }
    }

    void escAndTheMouseBackButtonGoBack()
    {
        QCoro::Task<> first;
        const auto one = push(QStringLiteral("/page/1"), first);
        QTest::keyClick(page(QStringLiteral("page-1")), Qt::Key_Escape);
        QTRY_VERIFY(one->done);
        QVERIFY(shown(QStringLiteral("home")));

        QCoro::Task<> second;
        const auto two = push(QStringLiteral("/page/2"), second);
        // Only the press is sent, so the router must act on it without waiting for the release.
        QTest::mousePress(page(QStringLiteral("page-2")), Qt::BackButton);
        QTRY_VERIFY(two->done);

        // Nothing to go back to: nothing happens.
        QTest::keyClick(page(QStringLiteral("home")), Qt::Key_Escape);
        QVERIFY(shown(QStringLiteral("home")));
        QCOMPARE(router().currentLocation(), QStringLiteral("/"));
    }

    void branchesKeepTheirStacks()
    {
        ShellNavigationState* shell = router().shellState();
        QCoro::Task<> holder;
        const auto detail = push(QStringLiteral("/detail/5"), holder);
        QVERIFY(shown(QStringLiteral("detail-5")));
        // The push goes onto the stack of the first branch, so the shell stays around it.
        QVERIFY(shown(QStringLiteral("shell")));
        QCOMPARE(router().currentLocation(), QStringLiteral("/detail/5"));

        shell->goBranch(1);
        QCOMPARE(shell->currentIndex(), 1);
        QVERIFY(shown(QStringLiteral("second")));
        QVERIFY(!shown(QStringLiteral("detail-5")));
        QCOMPARE(router().currentLocation(), QStringLiteral("/second"));
        // canPop() looks at the shown branch, which holds one page, and not at the detail page
        // waiting in the other.
        QVERIFY(!router().canPop());

        shell->goBranch(0);
        QVERIFY(shown(QStringLiteral("detail-5")));
        QVERIFY(!detail->done);

        // The shown branch selected again: back to its first page.
        QPointer<QWidget> detailPage = page(QStringLiteral("detail-5"));
        shell->goBranch(0);
        QTRY_VERIFY(detail->done);
        QTRY_VERIFY(!detailPage);
        QVERIFY(shown(QStringLiteral("home")));
    }

    void goBuildsTheBranchOfALocation()
    {
        router().go(QStringLiteral("/second/deep"));
        QCOMPARE(router().shellState()->currentIndex(), 1);
        QVERIFY(shown(QStringLiteral("deep")));
        // Both pages of the path were built, /second with /second/deep on it, so there is one to
        // pop to.
        QVERIFY(router().canPop());
        router().pop();
        QVERIFY(shown(QStringLiteral("second")));
        QCOMPARE(router().shellState()->branch(1)->key().debugLabel,
                 QStringLiteral("secondBranch"));
    }

    void rootPagesCoverTheShell()
    {
        QCoro::Task<> holder;
        const auto outcome = push(QStringLiteral("/cover/3"), holder);
        QVERIFY(shown(QStringLiteral("cover-3")));
        QVERIFY(!shown(QStringLiteral("shell")));
        // A branch location pushed while a page covers the shell goes over that page.
        QCoro::Task<> second;
        push(QStringLiteral("/detail/4"), second);
        QVERIFY(shown(QStringLiteral("detail-4")));
        QVERIFY(!shown(QStringLiteral("shell")));
        // Its parent is the root view, so it went onto the root stack and not into the hidden
        // branch.
        QCOMPARE(page(QStringLiteral("detail-4"))->parentWidget(), router().rootView());
        // go() to a page outside the shell leaves only that page.
        router().go(QStringLiteral("/page/9"));
        QTRY_VERIFY(outcome->done);
        QVERIFY(shown(QStringLiteral("page-9")));
        QVERIFY(!router().canPop());
        router().go(QStringLiteral("/"));
        QVERIFY(shown(QStringLiteral("home")));
    }

    void popPageOnlyPopsTheTopPage()
    {
        QCoro::Task<> first;
        QCoro::Task<> second;
        push(QStringLiteral("/page/1"), first);
        push(QStringLiteral("/page/2"), second);
        // page-1 lies under page-2, so the call must refuse and leave the stack as it is; a page
        // that closes late cannot take down the one above it.
        QVERIFY(!router().popPage(page(QStringLiteral("page-1"))));
        QVERIFY(router().popPage(page(QStringLiteral("page-2"))));
        QVERIFY(shown(QStringLiteral("page-1")));
    }

    void sheetPagesLeaveThroughTheRouter_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QVariant>("result");
        QTest::newRow("barrier") << "/sheet"
                                 << "barrier" << true << QVariant();
        // A sheet that is not dismissible ignores only the barrier: the next two rows leave
        // /fixed-sheet by Esc and by the back button.
        QTest::newRow("barrier of a sheet that stays") << "/fixed-sheet"
                                                       << "barrier" << false << QVariant();
        QTest::newRow("Esc") << "/fixed-sheet"
                             << "escape" << true << QVariant();
        QTest::newRow("back button") << "/fixed-sheet"
                                     << "back" << true << QVariant();
        QTest::newRow("pop with a result") << "/sheet"
                                           << "pop" << true << QVariant(QStringLiteral("sent"));
    }
    void sheetPagesLeaveThroughTheRouter()
    {
        QFETCH(QString, location);
        QFETCH(QString, how);
        QFETCH(bool, leaves);
        QFETCH(QVariant, result);
        QCoro::Task<> holder;
        const auto outcome = push(location, holder);
        RouteSheetFrame* frame = shownSheet();
        QVERIFY(frame);
        QCOMPARE(frame->accessibleDescription(), QStringLiteral("关闭"));
        // The frame covers the whole root view, not just the card, so it receives the clicks on
        // the barrier.
        QCOMPARE(frame->geometry(), router().rootView()->rect());
        QPointer<QWidget> sheetPage = page(QStringLiteral("sheet-page"));
        QVERIFY(sheetPage->isVisible());
        QVERIFY(frame->card()->isAncestorOf(sheetPage));
        // The page below stays in view, and the focus moves into the sheet.
        QVERIFY(shown(QStringLiteral("home")));
        auto* field = page(QStringLiteral("sheet-field-") + location);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QCOMPARE(router().currentLocation(), location);

        if (how == u"barrier") {
            // Five pixels below the top edge is above the card, so the click meets the barrier.
            QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, 5));
        } else if (how == u"escape") {
            QTest::keyClick(field, Qt::Key_Escape);
        } else if (how == u"back") {
            QTest::mousePress(field, Qt::BackButton);
        } else {
            router().pop(result);
        }
        // The sheet must still be there, unanswered. It is then popped without a value so that the
        // checks below hold for this row too.
        if (!leaves) {
            QVERIFY(!outcome->done);
            QCOMPARE(shownSheet(), frame);
            router().pop();
        }
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->value, leaves ? result : QVariant());
        QTRY_VERIFY(!sheetPage);
        QVERIFY(shown(QStringLiteral("home")));
        QCOMPARE(router().currentLocation(), QStringLiteral("/"));
    }

    void sheetBarrierHasTheRoutesOpacity_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<double>("opacity");
        QTest::newRow("route table's") << "/sheet" << 0.54;
        QTest::newRow("lighter") << "/light-sheet" << 0.25;
    }
    void sheetBarrierHasTheRoutesOpacity()
    {
        QFETCH(QString, location);
        QFETCH(double, opacity);
        const QPoint barrier(20, 20);
        const QColor below = m_window->grab().toImage().pixelColor(barrier);
        QCoro::Task<> holder;
        push(location, holder);
        QVERIFY(shownSheet());
        const QColor shaded = m_window->grab().toImage().pixelColor(barrier);
        // A black barrier leaves 1 - opacity of each channel: 240 under 0.54 becomes 110.4, under
        // 0.25 it becomes 180. The margin of 2 takes up rounding.
        for (const auto& [before, after] :
             {std::pair(below.red(), shaded.red()), std::pair(below.green(), shaded.green()),
              std::pair(below.blue(), shaded.blue())}) {
            QVERIFY2(qAbs(after - before * (1.0 - opacity)) <= 2,
                     qPrintable(QStringLiteral("%1 over %2").arg(after).arg(before)));
        }
    }

    void sheetSlidesAndStaysWhileCovered()
    {
        router().setAnimationsEnabled(true);
        QCoro::Task<> holder;
        const auto outcome = push(QStringLiteral("/sheet"), holder);
        RouteSheetFrame* frame = shownSheet();
        QVERIFY(frame);
        // Where the card ends up, at the bottom of the frame: with a 600 high frame, nothing kept
        // free below and a 200 high card, y would be 400. As y grows downwards, a larger y means
        // the card still has to slide up.
        const int rest = frame->height() - frame->frame().bottom() - frame->card()->height();
        QVERIFY(frame->card()->y() > rest);
        // Fully open once its fade is gone.
        QTRY_VERIFY(!frame->graphicsEffect());
        QCOMPARE(frame->card()->y(), rest);

        // Covered and shown again: the same sheet, in place at once.
        QCoro::Task<> over;
        const auto covering = push(QStringLiteral("/page/1"), over);
        // An opaque page hides the sheet but must not take it down.
        QVERIFY(!frame->isVisible());
        router().pop();
        QTRY_VERIFY(covering->done);
        QCOMPARE(shownSheet(), frame);
        QCOMPARE(frame->card()->y(), rest);
        QTRY_VERIFY(frame->isAncestorOf(QApplication::focusWidget()));

        // Popped: the pusher has its answer at once; the sheet slides out over the page below,
        // letting clicks through, then goes.
        QPointer<RouteSheetFrame> leaving = frame;
        router().pop();
        QTRY_VERIFY(outcome->done);
        // Checked as soon as the answer is in, since the slide-out must still be running then;
        // once it ends, the frame is deleted and the pointer turns null.
        QVERIFY(leaving->isVisible() && leaving->isLeaving());
        QVERIFY(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(router().currentLocation(), QStringLiteral("/"));
        QTRY_VERIFY(!leaving);
        QVERIFY(shown(QStringLiteral("home")));
    }

    void transitionsLeaveThePagesInPlace()
    {
        router().setAnimationsEnabled(true);
        QCoro::Task<> holder;
        const auto outcome = push(QStringLiteral("/page/1"), holder);
        QVERIFY(shown(QStringLiteral("page-1")));
        router().pop(1);
        QTRY_VERIFY(outcome->done);
        QVERIFY(shown(QStringLiteral("home")));
        // The overlay of the transition goes away by itself.
        QTRY_COMPARE(router()
                         .rootView()
                         ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                         .size(),
                     1);
    }
    // Each transition starts from a picture of what lies below as it is now, however often the
    // stack has moved pages before.
    void eachTransitionStartsFromTheCurrentPageBelow()
    {
        // Fills a page with one plain colour, so a single pixel tells which page a picture shows.
        const auto paint = [](QWidget* widget, const QColor& color) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, color);
            widget->setPalette(palette);
            widget->setAutoFillBackground(true);
        };
        // Reads the middle of the overlay. Called right after a push, with no turn of the event
        // loop between, it sees the first frame, where the page below must still fill the middle.
        // Without an overlay it gives an invalid colour, which matches none of the expected ones.
        const auto firstFrameMiddle = [this] {
            auto* overlay = router().rootView()->findChild<PageTransitionOverlay*>();
            return overlay ? overlay->grab().toImage().pixelColor(overlay->rect().center())
                           : QColor();
        };
        router().setAnimationsEnabled(true);
        paint(page(QStringLiteral("home")), Qt::red);
        QCoro::Task<> first;
        push(QStringLiteral("/page/1"), first);
        QCOMPARE(firstFrameMiddle(), QColor(Qt::red));
        // The old overlay must be gone first, or findChild() could return it after the next push.
        QTRY_VERIFY(!router().rootView()->findChild<PageTransitionOverlay*>());

        paint(page(QStringLiteral("page-1")), Qt::blue);
        QCoro::Task<> second;
        push(QStringLiteral("/page/2"), second);
        QCOMPARE(firstFrameMiddle(), QColor(Qt::blue));

        // After the window changed size.
        m_window->resize(640, 480);
        QTRY_VERIFY(!router().rootView()->findChild<PageTransitionOverlay*>());
        QTRY_COMPARE(page(QStringLiteral("page-2"))->size(), QSize(640, 480));
        paint(page(QStringLiteral("page-2")), Qt::yellow);
        QCoro::Task<> third;
        push(QStringLiteral("/page/3"), third);
        QCOMPARE(firstFrameMiddle(), QColor(Qt::yellow));
        // The new overlay must have the new size, not the 800 by 600 of the window at the start.
        QCOMPARE(router().rootView()->findChild<PageTransitionOverlay*>()->size(), QSize(640, 480));
    }
};

QTEST_MAIN(TestRouter)
#include "test_router.moc"
