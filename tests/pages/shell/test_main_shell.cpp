/*
 * Runs the main shell inside a router harness and checks its two navigation panels, its branches
 * and the badges on the messages destination. Each test builds its own harness, so no state passes
 * between them. The window width decides whether the side rail or the bottom bar shows, and tests
 * reach a panel's destinations through object names that end in the index 0, 1 or 2.
 */
#include "navigation/app_navigation_extensions.h"
#include "pages/shell/main_shell.h"
#include "support/ui/app_router_harness.h"
#include "widgets/navigation/messages_nav_badge_icon.h"
#include "widgets/navigation/navigation_panel.h"

class TestMainShell final : public QObject {
    Q_OBJECT

private:
    // Any panel name other than "rail" means the bar. A failed QVERIFY here returns from this
    // helper only: the calling test is marked failed but runs on.
    static void select(AppRouterHarness& app, const char* panel, int index)
    {
        const QString prefix = QString::fromLatin1(panel) == u"rail"
                                   ? QStringLiteral("navigation-rail-destination-")
                                   : QStringLiteral("navigation-bar-destination-");
        auto* destination = app.find(prefix + QString::number(index));
        QVERIFY(destination && destination->isVisible());
        QTest::mouseClick(destination, Qt::LeftButton);
    }

private Q_SLOTS:
    void railFrom600BottomBarBelow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        // 599 and 600 stand on the two sides of the switch, and the other rows lie well away from
        // it.
        QTest::newRow("599") << 599 << false;
        QTest::newRow("600") << 600 << true;
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("360") << 360 << false;
    }

    void railFrom600BottomBarBelow()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        AppRouterHarness app(QSize(width, 700));
        auto* shell = app.find<MainShell>(QStringLiteral("main-shell"));
        QCOMPARE(shell->width(), width);
        QCOMPARE(app.shown(QStringLiteral("main-shell-navigation-rail")), rail);
        QCOMPARE(app.shown(QStringLiteral("main-shell-navigation-bar")), !rail);
        QWidget* page = app.find(QStringLiteral("thread-list-page"));
        const QRect area(page->mapTo(shell, QPoint(0, 0)), page->size());
        if (rail) {
            // The page starts right of the rail at x = 81 and takes the rest: at width 600 that is
            // 519 wide and the full 700 high.
            QCOMPARE(area, QRect(81, 0, width - 81, 700));
        } else {
            // The bar takes 80 from the bottom, which leaves the page 620 of the 700.
            QCOMPARE(area, QRect(0, 0, width, 700 - 80));
        }
        // Labels, in order.
        const QString prefix = rail ? QStringLiteral("navigation-rail-destination-")
                                    : QStringLiteral("navigation-bar-destination-");
        QStringList labels;
        for (int i = 0; i < 3; ++i) {
            labels << app.find<QAbstractButton>(prefix + QString::number(i))->text();
        }
        QCOMPARE(labels, QStringList({QStringLiteral("贴子列表"), QStringLiteral("消息"),
                                      QStringLiteral("我")}));
    }

    void layoutFollowsResizes()
    {
        AppRouterHarness app(QSize(1280, 700));
        // Crosses the limit in both directions, and comes back at 600, the smallest width that has
        // the rail.
        app.window->resize(480, 700);
        QTRY_VERIFY(app.shown(QStringLiteral("main-shell-navigation-bar")));
        QVERIFY(!app.shown(QStringLiteral("main-shell-navigation-rail")));
        app.window->resize(600, 700);
        QTRY_VERIFY(app.shown(QStringLiteral("main-shell-navigation-rail")));
    }

    void branchesKeepTheirStacks_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::newRow("rail") << "rail";
        QTest::newRow("bar") << "bar";
    }

    void branchesKeepTheirStacks()
    {
        QFETCH(QString, panel);
        // Kept in a local because constData() points into it for the whole test.
        const QByteArray name = panel.toLatin1();
        AppRouterHarness app(QSize(panel == u"rail" ? 1000 : 480, 700));
        select(app, name.constData(), 2);
        QVERIFY(app.shown(QStringLiteral("me-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/me"));
        // The task is held, not awaited, since the test goes on while the settings page is open.
        QCoro::Task<QVariant> settings =
            AppNavigationExtensions::pushSettings(app.find(QStringLiteral("me-page")));
        QVERIFY(app.shown(QStringLiteral("settings-page")));
        // The shell stays around the settings page.
        QVERIFY(app.shown(QStringLiteral("main-shell")));

        // Leaving the branch must hide the settings page without popping it, as the return to
        // index 2 shows both the page and its location again.
        select(app, name.constData(), 0);
        QVERIFY(app.shown(QStringLiteral("thread-list-page")));
        QVERIFY(!app.shown(QStringLiteral("settings-page")));
        select(app, name.constData(), 2);
        QVERIFY(app.shown(QStringLiteral("settings-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/me/settings"));

        // Selecting the shown branch again returns it to its first page.
        select(app, name.constData(), 2);
        QVERIFY(app.shown(QStringLiteral("me-page")));
        // Waits for the lookup to give null, so the page has to be destroyed and not just hidden.
        QTRY_VERIFY(!app.find(QStringLiteral("settings-page")));
        QCOMPARE(app.router->currentLocation(), QStringLiteral("/me"));
    }

    void selectionFollowsTheBranch()
    {
        AppRouterHarness app;
        // Both panels exist at any time and only one is shown, so the hidden one has to follow the
        // branch as well.
        auto* rail = app.find<NavigationPanel>(QStringLiteral("main-shell-navigation-rail"));
        auto* bar = app.find<NavigationPanel>(QStringLiteral("main-shell-navigation-bar"));
        QVERIFY(rail->destination(0)->isChecked());
        // The query part must not stop the location from matching the messages destination.
        app.router->go(QStringLiteral("/messages?tab=light"));
        QVERIFY(rail->destination(1)->isChecked());
        QVERIFY(!rail->destination(0)->isChecked());
        QVERIFY(bar->destination(1)->isChecked());
        auto* icon = rail->destination(1)->findChild<MessagesNavBadgeIcon*>(
            QStringLiteral("messages-nav-badge-icon-selected"));
        QVERIFY(icon->isVisible());
    }

    void pushedPagesCoverTheShell()
    {
        AppRouterHarness app;
        app.router->open(QStringLiteral("/thread/1"));
        QVERIFY(app.shown(QStringLiteral("thread-page")));
        QVERIFY(!app.shown(QStringLiteral("main-shell")));
        QVERIFY(!app.shown(QStringLiteral("main-shell-navigation-rail")));
        // Equal sizes mean that no room is left for a rail or a bar.
        QCOMPARE(app.find(QStringLiteral("thread-page"))->size(), app.window->size());
    }

    void messagesDestinationCarriesTheBadges()
    {
        AppRouterHarness app;
        const auto icons = app.window->findChildren<MessagesNavBadgeIcon*>();
        QCOMPARE(icons.size(), 4); // rail and bar, each unselected and selected
        for (const MessagesNavBadgeIcon* icon : icons) {
            QVERIFY(icon->badges().isEmpty());
        }
        // The second count is 0 and gets no entry, so four counts give three badges. The 120
        // arrives as it is, without a cap.
        app.badges.setCountsForTesting(3, 0, 120, 1);
        const QList<UnreadMessageBadgeEntry> expected = {
            {UnreadMessageBadgeKind::privateMessage, 3},
            {UnreadMessageBadgeKind::light, 120},
            {UnreadMessageBadgeKind::follow, 1}};
        for (const MessagesNavBadgeIcon* icon : icons) {
            QCOMPARE(icon->badges(), expected);
        }
        // The icon pointers were collected before either change, so the same icons must update in
        // place.
        app.badges.setCountsForTesting(0, 0, 0, 0);
        for (const MessagesNavBadgeIcon* icon : icons) {
            QVERIFY(icon->badges().isEmpty());
        }
    }
};

QTEST_MAIN(TestMainShell)
#include "test_main_shell.moc"
