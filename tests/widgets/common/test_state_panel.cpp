/*
 * Drives a state panel through its setters and checks which of its parts are visible afterwards.
 * Title, message, details and action are independent texts, and a blank one hides its part; the
 * icon and the spinner share one role, with the busy flag choosing between them. Visibility in Qt
 * also depends on the parents, so the panel or its window is shown and exposed before anything is
 * checked.
 */
#include "theme/app_icons.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/state_panel.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestStatePanel final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsOnlyTheGivenParts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("action");
        QTest::newRow("all") << u"搜索暂时不可用"_s << u"网络错误，请稍后重试。"_s
                             << u"No route for location: /x"_s << u"重试"_s;
        QTest::newRow("title only")
            << u"缺少可预览的图片，无法打开图库。"_s << QString() << QString() << QString();
        // Spaces alone and a lone U+FEFF both have to count as blank, so this row must look the
        // same as the one with only a title.
        QTest::newRow("blank texts count as none")
            << u"正在搜索帖子"_s << u"  "_s << u"\uFEFF"_s << u" "_s;
    }

    void showsOnlyTheGivenParts()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, details);
        QFETCH(QString, action);
        StatePanel panel;
        panel.setIcon({appIcons::alertCircleOutline, &ColorScheme::error});
        panel.setTitle(title);
        panel.setMessage(message);
        panel.setDetails(details);
        panel.setAction(action, appIcons::refresh);
        panel.resize(480, 480);
        panel.show();
        // Waits until the window is on screen, so that the layout has run and the positions read
        // below are real.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QVERIFY(panel.iconWidget()->isVisible());
        QVERIFY(!panel.spinner()->isVisible());
        QCOMPARE(panel.titleLabel()->text(), title);
        QVERIFY(panel.titleLabel()->isVisible());
        QCOMPARE(panel.messageLabel()->isVisible(), !message.trimmed().isEmpty());
        // Compared with the one real text because trimmed() does not remove U+FEFF: the check used
        // for the message would wrongly expect the details to be visible in the blank row.
        QCOMPARE(panel.detailsLabel()->isVisible(), details == u"No route for location: /x"_s);
        QCOMPARE(panel.actionButton()->isVisible(), !action.trimmed().isEmpty());
        // Only the first row has a message, and it has an action too, so the button's text and
        // icon can be checked in the same branch.
        if (panel.messageLabel()->isVisible()) {
            QCOMPARE(panel.messageLabel()->text(), message);
            QCOMPARE(panel.actionButton()->text(), action);
            QVERIFY(!panel.actionButton()->icon().isNull());
        }
        // The column is centred and keeps to its width.
        const int centre =
            panel.titleLabel()->mapTo(&panel, QPoint(0, 0)).x() + panel.titleLabel()->width() / 2;
        // 240 is half of the panel's 480. With the limit of 420 on the title, at least 60 pixels
        // are left over for the two sides.
        QVERIFY(qAbs(centre - 240) <= 1);
        QVERIFY(panel.titleLabel()->width() <= 420);
    }

    void actionButtonEmitsTheAction()
    {
        StatePanel panel;
        panel.setTitle(u"没有找到相关帖子"_s);
        panel.setAction(u"重新搜索"_s);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy spy(&panel, &StatePanel::actionTriggered);
        QTest::mouseClick(panel.actionButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);

        // An empty text takes the action away again, so a panel can be reused for a state without
        // one.
        panel.setAction(QString());
        QVERIFY(!panel.actionButton()->isVisible());
    }

    void busyShowsASpinnerThatStopsWithThePanel()
    {
        QWidget window;
        // The panel is a child here so that it can be hidden alone while its window stays open.
        auto* panel = new StatePanel(&window);
        panel->setIcon({appIcons::textSearch, &ColorScheme::onSecondaryContainer,
                        StatePanel::IconShape::circle});
        // Busy is set after the icon and before the first show, so the panel must remember both
        // and let the spinner win.
        panel->setBusy(true);
        panel->setTitle(u"正在加载主版帖子列表"_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(panel->spinner()->isVisible());
        QVERIFY(panel->spinner()->isSpinning());
        QVERIFY(!panel->iconWidget()->isVisible());

        // Hiding has to stop the animation even though the panel is still busy; otherwise it would
        // go on running unseen.
        panel->hide();
        QVERIFY(!panel->spinner()->isSpinning());
        panel->show();
        panel->setBusy(false);
        QVERIFY(!panel->spinner()->isSpinning());
        // The icon set at the start comes back without being set again.
        QVERIFY(panel->iconWidget()->isVisible());
    }
};

QTEST_MAIN(TestStatePanel)
#include "test_state_panel.moc"
