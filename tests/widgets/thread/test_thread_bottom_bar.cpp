/*
 * Tests the bar below a thread on two levels: the functions that split actions between inline
 * pills and the more sheet are called directly with numbers, and the bar itself is shown in a real
 * window and driven by mouse clicks. For each test init builds a store of pinned threads, a
 * context and a view model; shownBar then puts a bar over that model into a window, and shown
 * finds widgets by object name. The pin tests read the outcome back from the store, the pill and
 * the snack bar message. cleanup takes the window down before the objects behind it.
 */
#include "support/task_runner.h"
#include "userdata/in_memory_preferences_store.h"
#include "userdata/pinned_thread_shortcut_store.h"
#include "utils/app_context.h"
#include "viewModels/list/pinned_thread_shortcuts_view_model.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/sheet_list_tile.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/thread/thread_bottom_action_pill.h"
#include "widgets/thread/thread_bottom_bar.h"
#include "widgets/thread/thread_bottom_bar_layout.h"
#include "widgets/thread/thread_recommend_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Label and id are the same text, as the layout tests compare ids alone. overflowOnly marks an
// action that stays in the sheet even when the bar has room to spare.
ThreadBottomBarActionSpec actionOf(const QString& id, bool overflowOnly = false)
{
    ThreadBottomBarActionSpec action;
    action.id = id;
    action.label = id;
    action.overflowOnly = overflowOnly;
    return action;
}

// The bar's actions as the page gives them, each pill 80 wide.
QList<ThreadBottomBarActionSpec> barActions(bool withFixed, bool withEdit)
{
    // Order matters: the layout keeps the front of this list as pills and moves the rest, still in
    // order, to the sheet. withEdit has an effect only together with withFixed, because
    // edit-thread sits between dislike and report.
    QList<ThreadBottomBarActionSpec> actions{actionOf(u"only-op"_s), actionOf(u"pin"_s),
                                             actionOf(u"copy-link"_s), actionOf(u"favorite"_s)};
    if (withFixed) {
        actions.append(actionOf(u"dislike"_s, true));
        if (withEdit) {
            actions.append(actionOf(u"edit-thread"_s, true));
        }
        actions.append(actionOf(u"report"_s, true));
    }
    return actions;
}

// Keeps the order of the actions, so comparing two results checks the sequence as well as the
// content.
QStringList ids(const QList<ThreadBottomBarActionSpec>& actions)
{
    QStringList list;
    for (const ThreadBottomBarActionSpec& action : actions) {
        list.append(action.id);
    }
    return list;
}

// The ids from barActions that may become pills, in the same order. Change both lists together, or
// the expected rows below no longer match.
const QStringList kCandidates{u"only-op"_s, u"pin"_s, u"copy-link"_s, u"favorite"_s};

} // namespace

class TestThreadBottomBar final : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order of declaration, so the window goes first and the
    // preferences, on which the store is built, go last.
    InMemoryPreferencesStore m_preferences;
    std::unique_ptr<PinnedThreadShortcutStore> m_pinned;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<PinnedThreadShortcutsViewModel> m_pinnedModel;
    std::unique_ptr<QWidget> m_window;

    // Returns null when the window is not exposed in time, so callers check the result before
    // using the bar. The window owns the bar, the layout and the snack bar host; a second call
    // would destroy the first window and leave earlier bar pointers dangling.
    ThreadBottomBar* shownBar(ThreadBottomBarConfig config, int width = 1280)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 400);
        // snackMessage looks this host up through the window; without it the message would read as
        // empty whatever the bar reports.
        new SnackBarHost(m_window.get());
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        auto* bar = new ThreadBottomBar(*m_pinnedModel, std::move(config), m_window.get());
        layout->addWidget(bar);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get()) ? bar : nullptr;
    }

    // Returns the first visible widget of that name and type, or null. Hidden ones are passed over
    // because a widget may stay in memory after it has left the screen, which is what the negative
    // checks rely on.
    template <typename T = QWidget>
    T* shown(const QString& name) const
    {
        for (T* widget : findAll<T>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    // Searches the widgets of the whole application rather than the children of the bar, so sheets
    // and dialogs are found wherever they are parented. A widget with the right name but another
    // type is left out.
    template <typename T>
    static QList<T*> findAll(const QString& name)
    {
        QList<T*> found;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == name) {
                if (auto* typed = qobject_cast<T*>(widget)) {
                    found.append(typed);
                }
            }
        }
        return found;
    }

    // An empty string stands both for no host and for no snack bar showing, so a test can wait for
    // a text or check that none appeared.
    QString snackMessage() const
    {
        SnackBarHost* host = SnackBarHost::of(m_window.get());
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }

    // The pin tests depend on these two values: the tid is looked up in the store, and the title
    // appears in the question about replacing a pinned thread.
    static ThreadBottomBarConfig threadConfig()
    {
        ThreadBottomBarConfig config;
        config.tid = u"7001"_s;
        config.threadTitle = u"今晚的剧场"_s;
        return config;
    }

private Q_SLOTS:
    // A setting of the whole process, so once is enough. With animations off, a sheet opens and
    // closes without a transition the tests would have to wait out.
    void initTestCase() { SheetHost::setAnimationsEnabled(false); }

    void init()
    {
        // Assigning a fresh store drops whatever the previous test pinned. This has to come before
        // the shortcut store is built on it and initialized.
        m_preferences = InMemoryPreferencesStore();
        m_pinned = std::make_unique<PinnedThreadShortcutStore>(m_preferences);
        runTask(m_pinned->ensureInitialized());
        m_context = std::make_unique<AppContext>();
        // The context gets a plain pointer while m_pinned stays the owner, so the store has to
        // outlive both the context and the model made from it.
        m_context->provideValue<PinnedThreadShortcutStore>(m_pinned.get(),
                                                           u"PinnedThreadShortcutStore"_s);
        m_pinnedModel = std::make_unique<PinnedThreadShortcutsViewModel>(*m_context);
    }

    void cleanup()
    {
        // Reverse order of init: the bar was built with a reference to the model, so it has to be
        // gone before the model is.
        m_window.reset();
        // Runs the pending deleteLater calls now. Otherwise widgets closed during the test would
        // still exist while the model, context and store are destroyed, and could be found by name
        // in the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pinnedModel.reset();
        m_context.reset();
        m_pinned.reset();
    }

    void resolveActionLayout_data()
    {
        QTest::addColumn<bool>("withFixed");
        QTest::addColumn<bool>("withEdit");
        QTest::addColumn<double>("available");
        QTest::addColumn<QStringList>("inlineIds");
        QTest::addColumn<QStringList>("overflowIds");

        const QStringList fixed{u"dislike"_s, u"report"_s};
        // Pills 80 wide, "更多" 60, gaps 6: three pills take 252, four 338.
        QTest::newRow("no room: everything in the sheet")
            << true << false << 0.0 << QStringList() << kCandidates + fixed;
        // Comparisons with NaN are false, so a plain check for too little width would let this
        // value through and keep pills.
        QTest::newRow("not a number counts as no room")
            << true << false << qQNaN() << QStringList() << kCandidates + fixed;
        // One short of the 80 + 60 = 140 that the first pill needs beside the more button.
        QTest::newRow("first pill and more do not fit")
            << true << false << 139.0 << QStringList() << kCandidates + fixed;
        // No gap is counted at this step; at the last candidate below the gap before the more
        // button does count.
        QTest::newRow("first pill and more just fit")
            << true << false << 140.0 << QStringList{u"only-op"_s}
            << QStringList{u"pin"_s, u"copy-link"_s, u"favorite"_s} + fixed;
        // Four pills and the more button take 338 + 6 + 60 = 404. At 403 favorite gives way, and
        // the remaining three need only 252 + 6 + 60 = 318.
        QTest::newRow("last candidate does not fit")
            << true << false << 403.0 << kCandidates.mid(0, 3)
            << QStringList{u"favorite"_s} + fixed;
        QTest::newRow("all candidates fit, more stays")
            << true << false << 404.0 << kCandidates << fixed;
        // However wide the bar, the overflow-only actions stay in the sheet and keep their given
        // order.
        QTest::newRow("own thread: edit between dislike and report")
            << true << true << 2000.0 << kCandidates
            << QStringList{u"dislike"_s, u"edit-thread"_s, u"report"_s};
        // With nothing bound for the sheet there is no more button, so the four pills need 4 * 80
        // + 3 * 6 = 338 and not 404.
        QTest::newRow("no overflow-only action: the last needs no room for more")
            << false << false << 338.0 << kCandidates << QStringList();
        // As soon as one pill falls out the more button is needed after all: three pills with it
        // take 318, which fits in 337.
        QTest::newRow("no overflow-only action, one short")
            << false << false << 337.0 << kCandidates.mid(0, 3) << QStringList{u"favorite"_s};
    }

    void resolveActionLayout()
    {
        QFETCH(bool, withFixed);
        QFETCH(bool, withEdit);
        QFETCH(double, available);
        QFETCH(QStringList, inlineIds);
        QFETCH(QStringList, overflowIds);
        const QList<ThreadBottomBarActionSpec> actions = barActions(withFixed, withEdit);
        // One width for each action, the overflow-only ones included, so that both lists have the
        // same length.
        const QList<double> widths(actions.size(), 80.0);
        const ThreadBottomBarActionLayout layout =
            threadBottomBar::resolveActionLayout(actions, widths, 60, available);
        QCOMPARE(ids(layout.inlineActions), inlineIds);
        QCOMPARE(ids(layout.overflowActions), overflowIds);
    }

    void availableWidth()
    {
        // 500 - 100 - 68 = 332. The next line would give -68 and is held at 0, and infinity minus
        // infinity is NaN, which also has to come out as 0.
        QCOMPARE(threadBottomBar::availableActionWidth(500, 100, 68), 332.0);
        QCOMPARE(threadBottomBar::availableActionWidth(100, 100, 68), 0.0);
        QCOMPARE(threadBottomBar::availableActionWidth(qInf(), qInf(), 0), 0.0);
    }

    void pillsByWidth()
    {
        ThreadBottomBar* bar = shownBar(threadConfig(), 1280);
        QVERIFY(bar);
        for (const QString& id : kCandidates) {
            QVERIFY2(shown(u"thread-bottom-bar-action-"_s + id), qPrintable(id));
        }
        // Dislike and report are never pills, so "更多" is always there.
        QVERIFY(shown(u"thread-bottom-bar-more-button"_s));
        QVERIFY(shown(u"thread-bottom-recommend-segmented"_s));
        QVERIFY(!shown(u"thread-bottom-bar-action-dislike"_s));

        // The layout answers a resize through events, so the width is awaited before the pills are
        // measured.
        m_window->resize(420, 400);
        bar->setTrailingReserveWidth(68);
        QTRY_COMPARE(bar->width(), 420);
        // Nothing reaches into the room kept for the floating buttons.
        for (ThreadBottomActionPill* pill : bar->findChildren<ThreadBottomActionPill*>()) {
            if (pill->isVisible()) {
                // The limit works out at 337. geometry() is relative to the parent of the pill and
                // right() is left + width - 1, so a pill ending exactly at 336 reports 335.
                QVERIFY2(pill->geometry().right() <= 420 - 16 - 68 + 1,
                         qPrintable(pill->objectName()));
            }
        }

        // Too narrow for even one pill next to the more button: all candidates move to the sheet,
        // ahead of the overflow-only actions.
        m_window->resize(200, 400);
        QTRY_COMPARE(bar->width(), 200);
        QVERIFY(bar->actionLayout().inlineActions.isEmpty());
        for (const QString& id : kCandidates) {
            QVERIFY(!shown(u"thread-bottom-bar-action-"_s + id));
        }
        QVERIFY(shown(u"thread-bottom-bar-more-button"_s));
        const QStringList expected = kCandidates + QStringList{u"dislike"_s, u"report"_s};
        QCOMPARE(ids(bar->actionLayout().overflowActions), expected);
    }

    void statesAndTaps()
    {
        int favoriteTaps = 0;
        int recommendTaps = 0;
        ThreadBottomBarConfig config = threadConfig();
        config.onFavoriteTap = [&] { ++favoriteTaps; };
        config.onRecommendTap = [&] { ++recommendTaps; };
        // The bar takes its configuration by value, so the later changes to the local config reach
        // it only through setConfig.
        ThreadBottomBar* bar = shownBar(config);
        QVERIFY(bar);
        auto* favorite = shown<ThreadBottomActionPill>(u"thread-bottom-bar-action-favorite"_s);
        QCOMPARE(favorite->label(), u"收藏"_s);
        QTest::mouseClick(favorite, Qt::LeftButton);
        QCOMPARE(favoriteTaps, 1);

        // Updated in place: the same pill shows the new state.
        config.isFavorited = true;
        config.isOnlyOp = true;
        config.recommendState = ThreadRecommendState::checking;
        bar->setConfig(config);
        // Comparing pointers proves that the pill was updated and not rebuilt, which keeps
        // references like this one valid across setConfig.
        QCOMPARE(shown<ThreadBottomActionPill>(u"thread-bottom-bar-action-favorite"_s), favorite);
        QCOMPARE(favorite->label(), u"已收藏"_s);
        QVERIFY(favorite->isSelected());
        QCOMPARE(shown<ThreadBottomActionPill>(u"thread-bottom-bar-action-only-op"_s)->label(),
                 u"看全部"_s);
        // Checking: a spinner, and neither part reacts.
        auto* main = shown<QAbstractButton>(u"thread-bottom-recommend-main"_s);
        auto* refresh = shown<QAbstractButton>(u"thread-bottom-recommend-refresh"_s);
        QVERIFY(main && refresh);
        QVERIFY(!main->isEnabled() && !refresh->isEnabled());
        QVERIFY(main->findChild<CircularSpinner*>()->isVisible());
        // The click on the disabled button must not be counted now or later: the total after the
        // next enabled click is exactly 1.
        QTest::mouseClick(main, Qt::LeftButton);
        QCOMPARE(recommendTaps, 0);

        config.recommendState = ThreadRecommendState::recommended;
        config.autoProbeRecommendState = true;
        // The control changes from two parts to a single one, yet main is used again below, so the
        // button and its spinner have to survive the change.
        bar->setConfig(config);
        QVERIFY(shown(u"thread-bottom-recommend-single"_s));
        QVERIFY(!shown(u"thread-bottom-recommend-refresh"_s));
        QVERIFY(!main->findChild<CircularSpinner*>()->isVisible());
        QTest::mouseClick(main, Qt::LeftButton);
        QCOMPARE(recommendTaps, 1);
    }

    void ownThreadSheet()
    {
        int reports = 0;
        int edits = 0;
        ThreadBottomBarConfig config = threadConfig();
        // Report stays listed but disabled. Clicking it must neither run the callback nor close
        // the sheet, whereas the edit entry does both.
        config.canReport = false;
        config.onReportTap = [&] { ++reports; };
        config.onEditThreadTap = [&] { ++edits; };
        QVERIFY(shownBar(config));
        QTest::mouseClick(shown<QAbstractButton>(u"thread-bottom-bar-more-button"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(shown(u"thread-bottom-bar-more-sheet"_s));
        QCOMPARE(shown(u"thread-bottom-bar-more-sheet-title"_s)->property("text").toString(),
                 u"更多操作"_s);
        auto* report = shown<QAbstractButton>(u"thread-bottom-bar-more-report"_s);
        QVERIFY(report && !report->isEnabled());
        QTest::mouseClick(report, Qt::LeftButton);
        QVERIFY(shown(u"thread-bottom-bar-more-sheet"_s));
        QTest::mouseClick(shown<QAbstractButton>(u"thread-bottom-bar-more-edit-thread"_s),
                          Qt::LeftButton);
        QTRY_COMPARE(edits, 1);
        QTRY_VERIFY(!shown(u"thread-bottom-bar-more-sheet"_s));
        // Checked last, after the waits above have run the event loop, so a report call that
        // arrived late would be noticed too.
        QCOMPARE(reports, 0);
    }

    void moreSheetUsesTheSheetTiles()
    {
        ThreadBottomBarConfig config = threadConfig();
        config.isFavorited = true;
        config.canReport = false;
        // At 200 wide there are no pills, so favorite and pin are entries of the sheet and can be
        // looked up there.
        QVERIFY(shownBar(config, 200));
        QTest::mouseClick(shown<QAbstractButton>(u"thread-bottom-bar-more-button"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(shown(u"thread-bottom-bar-more-sheet"_s));
        // The tiles of the reply's more-actions sheet, with the check mark of the option in
        // force.
        auto* favorite = shown<SheetListTile>(u"thread-bottom-bar-more-favorite"_s);
        QVERIFY(favorite && favorite->isSelected());
        QCOMPARE(favorite->text(), u"已收藏"_s);
        auto* pin = shown<SheetListTile>(u"thread-bottom-bar-more-pin"_s);
        QVERIFY(pin && !pin->isSelected() && pin->isEnabled());
        auto* report = shown<SheetListTile>(u"thread-bottom-bar-more-report"_s);
        QVERIFY(report && !report->isEnabled());
        QCOMPARE(report->text(), u"举报"_s);
    }

    void pinToggle()
    {
        ThreadBottomBar* bar = shownBar(threadConfig());
        QVERIFY(bar);
        auto* pin = shown<ThreadBottomActionPill>(u"thread-bottom-bar-action-pin"_s);
        QVERIFY(!pin->isSelected());
        QTest::mouseClick(pin, Qt::LeftButton);
        // The message is awaited, the store and the pill are not: both must already show the new
        // state by the time the user is told.
        QTRY_COMPARE(snackMessage(), u"已固定主贴"_s);
        QVERIFY(m_pinned->isPinned(u"7001"_s));
        QVERIFY(pin->isSelected());

        // Pinned already: unpinned without a question.
        QTest::mouseClick(pin, Qt::LeftButton);
        QTRY_COMPARE(snackMessage(), u"已取消固定"_s);
        QVERIFY(!m_pinned->currentShortcut());
        QVERIFY(!pin->isSelected());
    }

    void pinReplaceAsks()
    {
        // Pinned before the bar is shown, so the first tap already meets a different thread in the
        // store and has to ask.
        runTask(m_pinned->add({u"6001"_s, u"旧的固定贴"_s}));
        ThreadBottomBar* bar = shownBar(threadConfig());
        QVERIFY(bar);
        auto* pin = shown<ThreadBottomActionPill>(u"thread-bottom-bar-action-pin"_s);
        QTest::mouseClick(pin, Qt::LeftButton);
        ConfirmDialog* dialog = nullptr;
        // The assignment inside the macro repeats the lookup until the dialog is there and keeps
        // the pointer for the clicks.
        QTRY_VERIFY((dialog = shown<ConfirmDialog>(u"thread-pin-replace-dialog"_s)));
        QCOMPARE(shown(u"thread-pin-replace-message"_s)->property("text").toString(),
                 u"当前已固定“旧的固定贴”，是否替换为“今晚的剧场”？"_s);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!shown(u"thread-pin-replace-dialog"_s));
        // Gives anything the cancel click has posted a chance to run, so that the checks below
        // would catch a replacement that came late.
        QCoreApplication::processEvents();
        QCOMPARE(m_pinned->currentShortcut()->tid, u"6001"_s);
        QCOMPARE(snackMessage(), QString());
        QVERIFY(!pin->isSelected());

        QTest::mouseClick(pin, Qt::LeftButton);
        // Looked up again, because the dialog from the first round may no longer exist.
        QTRY_VERIFY((dialog = shown<ConfirmDialog>(u"thread-pin-replace-dialog"_s)));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(snackMessage(), u"已替换固定主贴"_s);
        // Compares the whole record, so the title has to be replaced along with the tid.
        QCOMPARE(m_pinned->currentShortcut(),
                 std::optional(PinnedThreadShortcut{u"7001"_s, u"今晚的剧场"_s}));
        QVERIFY(pin->isSelected());
    }
};

// Supplies main with a QApplication and runs the private slots as tests. As the Q_OBJECT class is
// defined in a source file, the generated moc code has to be included after it.
QTEST_MAIN(TestThreadBottomBar)
#include "test_thread_bottom_bar.moc"
