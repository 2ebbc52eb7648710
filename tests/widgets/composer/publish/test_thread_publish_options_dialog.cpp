/*
 * Exercises the dialog that asks where a thread goes and who may see it. Most tests start
 * showThreadPublishOptionsDialog() over a shown window, keep the pending task, work the dialog
 * with simulated clicks and keys, and then run the task to its end to read the answer. Confirming
 * yields the chosen options, and backing out yields an empty optional. The card layout is also
 * tested on a selector without the dialog, and one test lets the answer hook reply instead.
 */
#include "support/fake_answer_gate.h"
#include "support/task_runner.h"
#include "support/ui/shown_test_window.h"
#include "utils/next_signal.h"
#include "widgets/composer/publish/destination_option_card.h"
#include "widgets/composer/publish/destination_selector.h"
#include "widgets/composer/publish/thread_publish_options_dialog.h"
#include "widgets/composer/publish/visibility_option_label.h"
#include "widgets/composer/publish/visibility_selector.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Destination = ThreadPublishDestination;
using Visibility = ThreadPublishVisibility;
using Answer = std::optional<ThreadPublishOptions>;

// The ways to leave without confirming; each is a data row of one test and must give the same
// empty answer.
enum class BackOut { cancelButton, closeButton, escape, tapOutside };

} // namespace

// Lets a BackOut be stored in a QVariant, as a test data column needs. The macro specialises a Qt
// template, so it stands at global scope, after the enum.
Q_DECLARE_METATYPE(BackOut)

class TestThreadPublishOptionsDialog final : public QObject {
    Q_OBJECT

private:
    // Parent of each dialog and root of the searches by name; made anew for each test so that no
    // dialog is left over from the one before.
    std::unique_ptr<QWidget> m_window;

    // Gives null for a hidden dialog as well as for none, so waiting on it also covers a dialog
    // that is hidden for a time and then shown again.
    ThreadPublishOptionsDialog* shownDialog() const
    {
        auto* dialog = m_window->findChild<ThreadPublishOptionsDialog*>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Null when no child has both this name and this type.
    template <typename T>
    T* child(const QString& name) const
    {
        return m_window->findChild<T*>(name);
    }

    // A left click on a card beside its text, where nothing but the card takes it.
    static void tapCard(DestinationOptionCard* card)
    {
        // 12 pixels in from the right edge, at half the height. A click in the middle could land
        // on the text or on the explanation link instead.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 12, card->height() / 2));
    }

private Q_SLOTS:
    void init()
    {
        m_window = showTestWindow(1280, 860);
        QVERIFY(m_window);
    }

    void cleanup()
    {
        // The hook is static and outlives the test that set it. Left in place, it would answer for
        // the dialogs of later tests and refer to locals that are gone.
        ThreadPublishOptionsDialog::setAnswerHook({});
        m_window.reset();
    }

    void opensWithTheGivenOptions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<ThreadPublishOptions>("options");
        QTest::addColumn<QString>("confirmLabel");
        // The button's label joins the action and the destination, so the two rows differ in both
        // parts as well as in visibility.
        QTest::newRow("new thread to the theater, self only")
            << u"发送"_s << ThreadPublishOptions{Destination::theater, Visibility::selfOnly}
            << u"发送到剧场"_s;
        QTest::newRow("edit on the main board, public")
            << u"保存"_s << ThreadPublishOptions{Destination::mainBoard, Visibility::publicVisible}
            << u"保存到主版"_s;
    }
    void opensWithTheGivenOptions()
    {
        QFETCH(QString, action);
        QFETCH(ThreadPublishOptions, options);
        QFETCH(QString, confirmLabel);
        // The call returns while the dialog is still to be answered. The task is kept because the
        // answer comes out of it only after the clicks below.
        auto task = showThreadPublishOptionsDialog(m_window.get(), action, options);
        QTRY_VERIFY(shownDialog());
        QVERIFY(child<QWidget>(u"thread_publish_options_dialog"_s)->isVisible());
        // Both cards are checked, not just the chosen one, so two selected at once would fail. The
        // visibility labels are checked the same way.
        const bool theater = options.destination == Destination::theater;
        QCOMPARE(
            child<DestinationOptionCard>(u"thread_publish_destination_theater"_s)->isSelected(),
            theater);
        QCOMPARE(child<DestinationOptionCard>(u"thread_publish_destination_main"_s)->isSelected(),
                 !theater);
        const bool selfOnly = options.visibility == Visibility::selfOnly;
        QCOMPARE(
            child<VisibilityOptionLabel>(u"thread_publish_visibility_self_only"_s)->isSelected(),
            selfOnly);
        QCOMPARE(child<VisibilityOptionLabel>(u"thread_publish_visibility_public"_s)->isSelected(),
                 !selfOnly);
        auto* confirm = child<QPushButton>(u"thread_publish_confirm_button"_s);
        QCOMPARE(confirm->text(), confirmLabel);
        QVERIFY(confirm->minimumHeight() >= 54);
        QCOMPARE(confirm->width(), child<QPushButton>(u"thread_publish_cancel_button"_s)->width());

        QTest::mouseClick(confirm, Qt::LeftButton);
        // Nothing was changed, so confirming gives back exactly the options passed in. The task is
        // moved because it cannot be copied.
        QCOMPARE(runTask(std::move(task)), Answer(options));
    }

    void confirmAnswersTheWorkingCopyAndItsLabelFollowsTheDestination()
    {
        // The default options are the main board and public, as the first label here and the
        // answer hook's test show.
        auto task = showThreadPublishOptionsDialog(m_window.get(), u"发送"_s, {});
        QTRY_VERIFY(shownDialog());
        auto* confirm = child<QPushButton>(u"thread_publish_confirm_button"_s);
        auto* main = child<DestinationOptionCard>(u"thread_publish_destination_main"_s);
        auto* theater = child<DestinationOptionCard>(u"thread_publish_destination_theater"_s);
        QCOMPARE(confirm->text(), u"发送到主版"_s);

        tapCard(theater);
        QCOMPARE(confirm->text(), u"发送到剧场"_s);
        QVERIFY(theater->isSelected() && !main->isSelected());
        // The look changes over 180 ms and ends at the selected look.
        QTRY_COMPARE(theater->currentLook().scale, 1.0);
        // No retry is needed: the scale has just reached its final value, and the fill changes
        // along with it.
        QCOMPARE(theater->currentLook().fill, theater->lookFor(true).fill);
        // The card not selected shrinks slightly, to 0.985, and loses its badge.
        QTRY_COMPARE(main->currentLook().scale, 0.985);
        QVERIFY(theater->isBadgeShown() && !main->isBadgeShown());

        // Tapping the selected card again changes nothing.
        tapCard(theater);
        // The card acts like a radio button: a second tap does not clear it, so there is always a
        // destination to confirm.
        QCOMPARE(confirm->text(), u"发送到剧场"_s);
        QVERIFY(theater->isSelected());

        QTest::mouseClick(child<VisibilityOptionLabel>(u"thread_publish_visibility_self_only"_s),
                          Qt::LeftButton);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)),
                 Answer(ThreadPublishOptions{Destination::theater, Visibility::selfOnly}));
        // The dialog is destroyed through the event loop after the answer, so its absence is
        // waited for.
        QTRY_VERIFY(!m_window->findChild<ThreadPublishOptionsDialog*>());
    }

    void backingOutAnswersNothing_data()
    {
        QTest::addColumn<BackOut>("how");
        QTest::newRow("cancel button") << BackOut::cancelButton;
        QTest::newRow("close button") << BackOut::closeButton;
        QTest::newRow("escape") << BackOut::escape;
        QTest::newRow("tap outside the content") << BackOut::tapOutside;
    }
    void backingOutAnswersNothing()
    {
        QFETCH(BackOut, how);
        auto task = showThreadPublishOptionsDialog(m_window.get(), u"发送"_s,
                                                   {Destination::theater, Visibility::selfOnly});
        QTRY_VERIFY(shownDialog());
        ThreadPublishOptionsDialog* dialog = shownDialog();
        // A change first: it goes with the dialog.
        tapCard(child<DestinationOptionCard>(u"thread_publish_destination_main"_s));
        // Shows that the dialog's own copy did change, so the empty answer at the end means the
        // change was dropped, not that none was made.
        QCOMPARE(dialog->options().destination, Destination::mainBoard);
        switch (how) {
        case BackOut::cancelButton:
            QTest::mouseClick(child<QPushButton>(u"thread_publish_cancel_button"_s),
                              Qt::LeftButton);
            break;
        // The braces give the local its own scope; without them the later cases would jump past
        // its initialisation, which C++ does not allow.
        case BackOut::closeButton: {
            auto* close = child<QAbstractButton>(u"thread_publish_close_button"_s);
            QCOMPARE(close->toolTip(), u"关闭发送选项"_s);
            QTest::mouseClick(close, Qt::LeftButton);
            break;
        }
        case BackOut::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case BackOut::tapOutside:
            // The content is at most 920 wide, centred in 1280.
            QVERIFY(dialog->card()->geometry().width() <= 920);
            // The dialog covers the whole window, so the click still reaches it. Content of 920
            // centred in 1280 starts at x = 180, and x = 40 lies 140 pixels outside it.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(40, 430));
            break;
        }
        QCOMPARE(runTask(std::move(task)), Answer());
    }

    void cardsStandSideBySideFrom720Wide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        // The two widths on either side of the limit, so a shift of one pixel in it fails a row.
        QTest::newRow("719") << 719 << false;
        QTest::newRow("720") << 720 << true;
    }
    void cardsStandSideBySideFrom720Wide()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        // A local with a parent: it is destroyed at the end of the test, before the window, and
        // takes itself off the window's list of children.
        DestinationSelector selector(Destination::mainBoard, m_window.get());
        selector.setGeometry(0, 0, width, 320);
        selector.show();
        QCoreApplication::processEvents();
        auto* main = selector.card(Destination::mainBoard);
        auto* theater = selector.card(Destination::theater);
        QTRY_VERIFY(main->width() > 0 && theater->width() > 0);
        QCOMPARE(selector.isWideLayout(), sideBySide);
        QCOMPARE(main->isWideLayout(), sideBySide);
        const QScrollBar* bar = selector.scrollArea()->verticalScrollBar();
        if (sideBySide) {
            QCOMPARE(theater->y(), main->y());
            QCOMPARE(theater->height(), main->height());
            // The gap from the main card's right edge to the theater card's left; when stacked,
            // the same 16 pixels are measured from bottom to top.
            QCOMPARE(theater->x() - (main->x() + main->width()), 16);
            QCOMPARE(bar->maximum(), 0);
        } else {
            QCOMPARE(theater->x(), main->x());
            QCOMPARE(theater->y() - (main->y() + main->height()), 16);
            // At 719 wide a stacked card must be at least 671 wide, so it fills the row but for
            // small margins.
            QVERIFY(main->width() >= width - 48);
            // Stacked, the cards do not fit 320 pixels and scroll.
            QTRY_VERIFY(bar->maximum() > 0);
        }
    }

    void dialogLaysTheCardsOutByTheWindowsWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("narrow window") << 719 << false;
        QTest::newRow("wide window") << 1280 << true;
    }
    void dialogLaysTheCardsOutByTheWindowsWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, sideBySide);
        // Resized before the dialog opens, so the dialog is laid out for this width from the
        // start.
        m_window->resize(windowWidth, 860);
        auto task = showThreadPublishOptionsDialog(m_window.get(), u"发送"_s, {});
        QTRY_VERIFY(shownDialog());
        ThreadPublishOptionsDialog* dialog = shownDialog();
        QCOMPARE(dialog->geometry(), m_window->rect());
        QTRY_COMPARE(dialog->destinationSelector()->isWideLayout(), sideBySide);
        QVERIFY(dialog->card()->width() <= ThreadPublishOptionsDialog::maxContentWidth);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(runTask(std::move(task)), Answer());
    }

    void backdropIsBlurredOnceWhenOpening()
    {
        auto task = showThreadPublishOptionsDialog(m_window.get(), u"发送"_s, {});
        QTRY_VERIFY(shownDialog());
        ThreadPublishOptionsDialog* dialog = shownDialog();
        // Blurred off the UI thread, then kept.
        QTRY_VERIFY(!dialog->backdrop().isNull());
        // Compared in device-independent pixels, because on a scaled screen the pixmap holds more
        // pixels than the window's size says.
        QCOMPARE(dialog->backdrop().deviceIndependentSize().toSize(), m_window->size());
        // The key changes when a pixmap's contents are replaced or modified. The same key after a
        // tap and a resize means the backdrop was not made again.
        const qint64 key = dialog->backdrop().cacheKey();
        // The entrance ends without an effect left on the content.
        QTRY_VERIFY(!dialog->card()->graphicsEffect());
        tapCard(child<DestinationOptionCard>(u"thread_publish_destination_theater"_s));
        m_window->resize(1000, 800);
        QTRY_COMPARE(dialog->geometry(), m_window->rect());
        QCOMPARE(dialog->backdrop().cacheKey(), key);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(runTask(std::move(task)), Answer());
    }

    void explanationLinkIsForwardedAndTheDialogComesBack()
    {
        // Declared before the task, like the counter, because the callback refers to both and runs
        // while the task is pending.
        FakeAnswerGate pageClosed;
        int taps = 0;
        auto task =
            showThreadPublishOptionsDialog(m_window.get(), u"保存"_s, {}, [&]() -> QCoro::Task<> {
                ++taps;
                // Keeps the callback waiting until the gate is released, as an explanation page
                // that stays open would.
                co_await nextSignal(&pageClosed, &FakeAnswerGate::released);
            });
        QTRY_VERIFY(shownDialog());
        ThreadPublishOptionsDialog* dialog = shownDialog();
        auto* link = child<QWidget>(u"thread_publish_destination_theater_explanation_link"_s);
        QVERIFY(link && link->isVisible());
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // The link is no tap on the theater card.
        QCOMPARE(dialog->options().destination, Destination::mainBoard);
        // The dialog is only hidden while the callback waits; the comparison after the release
        // shows that the same object comes back, not a new one.
        QVERIFY(!dialog->isVisible());

        pageClosed.release();
        QTRY_VERIFY(shownDialog() == dialog);
        QTest::mouseClick(child<QPushButton>(u"thread_publish_confirm_button"_s), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)), Answer(ThreadPublishOptions{}));
    }

    void answerHookStandsInForTheDialog()
    {
        QString askedAction;
        ThreadPublishOptionsDialog::setAnswerHook(
            [&](const QString& action, const ThreadPublishOptions& options) -> Answer {
                askedAction = action;
                // nullopt leaves the visibility as it was passed in, so only the destination
                // differs from the defaults in the answer.
                return options.copyWith(Destination::theater, std::nullopt);
            });
        QCOMPARE(runTask(showThreadPublishOptionsDialog(m_window.get(), u"发送"_s, {})),
                 Answer(ThreadPublishOptions{Destination::theater, Visibility::publicVisible}));
        QCOMPARE(askedAction, u"发送"_s);
        // With a hook set, no dialog is left in the window, not even a hidden one.
        QVERIFY(!m_window->findChild<ThreadPublishOptionsDialog*>());
    }

    void carriedFontHasTheDialogsGlyphs()
    {
        // A build without the icon font has nothing to check here, so the test is skipped instead
        // of failing.
        if (!appIcons::carried()) {
            QSKIP("the icon font is not carried by this build");
        }
        for (const appIcons::Glyph glyph : {appIcons::viewDashboardOutline, appIcons::earth,
                                            appIcons::accountLockOutline, appIcons::send}) {
            // The failure message gives the glyph's code in hexadecimal, since the loop covers
            // several glyphs.
            QVERIFY2(appIcons::hasGlyph(glyph), qPrintable(QString::number(glyph, 16)));
        }
    }
};

QTEST_MAIN(TestThreadPublishOptionsDialog)
#include "test_thread_publish_options_dialog.moc"
