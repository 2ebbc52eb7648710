/*
 * Drives the reply sheet end to end on the thread page against a fake forum, and checks both what
 * the widgets show and what the forum has stored. A test builds its own app, keeps a thread with
 * one reply, opens the sheet by chip, by location or by a direct call, then types and clicks as a
 * user would. The forum's reply list is the final proof: it starts with one entry, so two means a
 * reply was published and one means nothing was sent. Pages, uploads and sends end asynchronously,
 * so most steps are polled with the QTRY macros.
 */
#include "auth/current_user_identity_resolver.h"
#include "pages/composer/reply_composer_sheet.h"
#include "pages/thread/thread_page.h"
#include "support/fake_answer_gate.h"
#include "support/fake_composed_threads.h"
#include "support/fake_composer_routes.h"
#include "support/scripted_file_picker.h"
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "support/ui/app_router_harness.h"
#include "support/ui/card_columns.h"
#include "support/ui/composer_router_app.h"
#include "viewModels/composer/reply_compose_view_model.h"
#include "viewModels/composer/rich_text_composer_controller.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "viewModels/thread/thread_detail_view_model.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/composer/composer_close_guard.h"
#include "widgets/composer/reply/composer_context_preview_card.h"
#include "widgets/composer/toolbar/quill_composer_toolbar.h"
#include "widgets/thread/reply_success_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Delivers the text as one input method commit instead of key presses, so Chinese strings arrive
// whole. sendEvent is synchronous: the target has handled the text when this returns. Callers
// focus the edit first.
void commitText(QWidget* target, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

// The thread page over the program's routes, signed in, with the fake forum's composer routes
// and the pages of the threads and replies it keeps.
struct ReplySheetApp : ComposerRouterApp {
    // The harness's settings.
    AppSettingsViewModel& settings = *app.settings.settings;

    // The body of this destructor runs before the base class and its members go, so the pages are
    // closed while the app they use is still whole.
    ~ReplySheetApp() { app.closePages(); }

    // Gives the page only when its detail is loaded and its cards are there, and null when the
    // page is missing or a wait runs out; callers check the result. qWaitFor is used because the
    // QTRY macros leave by a bare return, which a function with a result cannot do.
    ThreadPage* openThread(const QString& tid)
    {
        app.router->open(u"/thread/"_s + tid);
        auto* page = app.shownWidget<ThreadPage>(u"thread-page"_s);
        // The order matters: the null check guards the lambda, which reads the page's view model,
        // and cards are waited for once there is a loaded thread to fill them.
        if (page &&
            QTest::qWaitFor(
                [page] { return page->viewModel().state() == ThreadDetailState::loaded; },
                kTryHangGuardMs) &&
            testCards::waitForCards(page)) {
            return page;
        }
        return nullptr;
    }

    // Looked up afresh on every call, so the tests can poll it both ways: for a sheet to appear
    // after opening, and for null after closing.
    ReplyComposerSheet* sheet() const
    {
        return app.shownWidget<ReplyComposerSheet>(u"reply-composer-sheet"_s);
    }
    QAbstractButton* button(const QString& name) const
    {
        return app.shownWidget<QAbstractButton>(name);
    }
    // The message of the snack bar shown inside the sheet.
    QString sheetSnackBar() const
    {
        // The sheet has a snack bar host of its own, apart from the window's host that
        // sendOutlivesTheSheet reads. No sheet, no host and no snack bar all give an empty string,
        // so a caller can poll for a message without null checks.
        ReplyComposerSheet* shown = sheet();
        SnackBarHost* host = shown ? shown->snackBars() : nullptr;
        return host && host->currentSnackBar() ? host->currentSnackBar()->message() : QString();
    }
};

} // namespace

class TestReplyComposerSheetFlow final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The switch is static, so setting it once before the first test covers the sheets of the
    // whole run.
    void initTestCase() { SheetHost::setAnimationsEnabled(false); }

    // From a floor's reply chip: text and a picture are published as a reply to that floor,
    // the sheet closes, and the page jumps at once or asks first, as the setting says.
    void replyToAFloorIsPublished_data()
    {
        // Both rows publish the same reply. They part at the end: with the setting on no dialog
        // may show, with it off the dialog's jump button must be clicked before the page is
        // expected to have the new reply.
        QTest::addColumn<bool>("autoJump");
        QTest::newRow("jumps at once") << true;
        QTest::newRow("asks first") << false;
    }
    void replyToAFloorIsPublished()
    {
        QFETCH(bool, autoJump);
        ReplySheetApp r;
        // The second row leaves the setting alone and so relies on its default being off; with
        // another default the success dialog it waits for would not come.
        if (autoJump) {
            runTask(r.settings.updateAutoJumpToLastPageAfterReplySuccess(true));
        }
        // The folder is deleted with this object, so it stays in the test's scope and the picture
        // can be read for as long as the upload needs it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString picturePath = dir.filePath(u"回复图.png"_s);
        QImage picture(20, 12, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(picturePath));
        ScriptedFilePicker picker;
        // One answer is scripted, for the one click on the image button below.
        picker.answers = {picturePath};
        // Provided before the thread page opens, so that the sheet created later finds this
        // picker. The context gets a pointer, so the picker must live as long as the sheet may ask
        // for it.
        r.app.context.provideValue<FilePicker>(&picker, u"FilePicker"_s);

        const QString tid = r.keepThreadWithAReply();
        // The pid of the kept reply ties the test together: it is part of the chip's name, the
        // sheet's quotePid and the quoteId the forum stores.
        const QString pid = r.forum->replies.first().pid;
        ThreadPage* page = r.openThread(tid);
        QVERIFY(page);
        QAbstractButton* chip = nullptr;
        // The assignment is part of the polled condition: it runs again on every try and leaves
        // the widget found in chip. The inner parentheses mark it as intended.
        QTRY_VERIFY((chip = r.button(u"reply-reply-chip-"_s + pid)));
        QTest::mouseClick(chip, Qt::LeftButton);
        ReplyComposerSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = r.sheet()));
        QCOMPARE(sheet->quotePid(), pid);
        QVERIFY(sheet->contextLabel().startsWith(u"回复给 "_s));
        QCOMPARE(sheet->contextPreview(), std::optional<QString>(u"第一条回复"_s));
        QVERIFY(sheet->contextCard());
        QVERIFY(!sheet->contextCard()->isCollapsible());

        // Clicked with nothing written on purpose. The sheet must answer with a status message,
        // and the later count of exactly two replies, the kept one and the real one, shows that
        // this click published nothing.
        auto* send = r.button(u"reply-composer-send-button"_s);
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(sheet->viewModel().statusMessage(),
                     std::optional(u"回复草稿还没有可发送内容。"_s));

        auto* edit = sheet->findChild<QTextEdit*>(u"composer-text-edit"_s);
        QVERIFY(edit);
        edit->setFocus();
        commitText(edit, u"同意楼上"_s);
        QTRY_COMPARE(sheet->findChild<QLabel*>(u"reply-composer-readiness"_s)->text(),
                     u"草稿可发送"_s);
        // Picking is asynchronous. Without the wait for the attachment the send below could go out
        // with the text alone.
        QTest::mouseClick(r.button(u"composer-toolbar-image-button"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet->viewModel().composer().content().attachments.size(), 1);

        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(r.forum->replies.size(), 2);
        // The forum appends, so the new reply is the last one.
        const FakeComposerState::Reply& sent = r.forum->replies.last();
        QCOMPARE(sent.tid, tid);
        QCOMPARE(sent.quoteId, pid);
        QVERIFY2(sent.content.contains(u"同意楼上"_s), qPrintable(sent.content));
        // The reply must carry an address on the fake forum's picture host, which shows that the
        // uploaded picture went in and not its local path.
        QVERIFY2(sent.content.contains(u"http://pic."_s + r.app.endpoints.forumDomain),
                 qPrintable(sent.content));
        QCOMPARE(r.forum->pictures.size(), 1);
        QTRY_VERIFY(!r.sheet());

        if (autoJump) {
            QVERIFY(!AppRouterHarness::dialog<ReplySuccessDialog>(u"reply-success-dialog"_s));
        } else {
            ReplySuccessDialog* dialog = nullptr;
            QTRY_VERIFY(
                (dialog = AppRouterHarness::dialog<ReplySuccessDialog>(u"reply-success-dialog"_s)));
            QTest::mouseClick(dialog->jumpButton(), Qt::LeftButton);
        }
        // The jump has to load the thread again: the page knew one reply before and must now know
        // two.
        QTRY_COMPARE(page->viewModel().detail()->replies.size(), 2);
        // nextPid is the number the forum will give next, so the reply just stored has the one
        // before it: with nextPid at 102 the last pid is 101.
        QCOMPARE(page->viewModel().detail()->replies.last().pid,
                 QString::number(r.forum->nextPid - 1));
    }

    // On the reply route a click beside the sheet asks first when something is written, as
    // the close button and Esc do: "继续编辑" keeps the writing, "放弃" leaves. An empty sheet
    // leaves at once.
    void barrierClickOnTheRouteAsksFirst_data()
    {
        QTest::addColumn<QString>("written");
        QTest::newRow("empty") << QString();
        QTest::newRow("written") << u"写了一半"_s;
    }
    void barrierClickOnTheRouteAsksFirst()
    {
        QFETCH(QString, written);
        ReplySheetApp r;
        const QString tid = r.keepThreadWithAReply();
        const QString pid = r.forum->replies.first().pid;
        QVERIFY(r.openThread(tid));
        // Opened by its location and not by the chip, so the sheet stands in the route's frame,
        // which has to handle clicks beside the card itself.
        r.app.router->open(u"/thread/"_s + tid + u"/reply/"_s + pid);
        ReplyComposerSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = r.sheet()));
        auto* frame = r.app.shownWidget<SheetHost>(u"route-sheet-frame"_s);
        QVERIFY(frame);
        // Two pixels below the top edge, halfway across. The next check proves that the card
        // leaves this point free; otherwise the click would land on the card and test nothing.
        const QPoint barrier(frame->width() / 2, 2);
        QVERIFY(!frame->card()->geometry().contains(barrier));
        if (!written.isEmpty()) {
            auto* edit = sheet->findChild<QTextEdit*>(u"composer-text-edit"_s);
            edit->setFocus();
            commitText(edit, written);
        }
        // Finds the dialog anew each time, since the two barrier clicks of the written row bring
        // two separate questions and the first is gone by the second.
        const auto question = [&r] {
            return r.app.window->findChild<ConfirmDialog*>(u"composer-discard-dialog"_s);
        };

        QTest::mouseClick(frame, Qt::LeftButton, {}, barrier);
        // The empty row skips this block: its single click must already close the sheet, and a
        // question would keep it open until the wait at the end fails.
        if (!written.isEmpty()) {
            QTRY_VERIFY(question() && question()->isVisible());
            QCOMPARE(question()->findChild<QLabel*>(u"composer-discard-title"_s)->text(),
                     ComposerCloseGuard::question);
            QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
            // The first question must be gone before the next click, or the wait after that click
            // could be met by the old dialog.
            QTRY_VERIFY(!question());
            // The same pointer shows that the sheet was kept and not built again; the check after
            // it shows that its text was kept too.
            QCOMPARE(r.sheet(), sheet);
            QVERIFY(
                sheet->viewModel().composer().content().deltaJson.toJsonString().contains(written));
            QTest::mouseClick(frame, Qt::LeftButton, {}, barrier);
            QTRY_VERIFY(question() && question()->isVisible());
            QTest::mouseClick(question()->confirmButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(!r.sheet());
        QCOMPARE(r.app.router->currentLocation(), u"/thread/"_s + tid);
        QCOMPARE(r.forum->replies.size(), 1);
    }

    // Closing the sheet while its picture uploads does not stop the send: the reply is published
    // and its receipt shows over the thread page.
    void sendOutlivesTheSheet()
    {
        ReplySheetApp r;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScriptedFilePicker picker;
        // The upload stays unanswered until this gate is released, which gives the test time to
        // close the sheet in the middle of a send.
        const std::shared_ptr<FakeAnswerGate> gate = r.holdAPictureUpload(picker, dir);

        const QString tid = r.keepThreadWithAReply();
        ThreadPage* page = r.openThread(tid);
        QVERIFY(page);
        // The task is kept and not awaited here, because it ends with the sheet, and the test
        // still has to write, send and close.
        auto task = replyComposerSheet::showReplyComposerSheet(r.app.context, page, u"当前帖子"_s,
                                                               std::nullopt, std::nullopt, tid);
        ReplyComposerSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = r.sheet()));
        auto* edit = sheet->findChild<QTextEdit*>(u"composer-text-edit"_s);
        edit->setFocus();
        commitText(edit, u"关掉也要发出去"_s);
        QTest::mouseClick(r.button(u"composer-toolbar-image-button"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet->viewModel().composer().content().attachments.size(), 1);
        QTest::mouseClick(r.button(u"reply-composer-send-button"_s), Qt::LeftButton);
        // This status shows that the send has started and is waiting for the upload. Closing
        // before it would test a sheet with nothing under way.
        QTRY_VERIFY(
            sheet->viewModel().statusMessage().value_or(QString()).startsWith(u"正在上传图片"_s));
        // A weak pointer, so that the test does not keep the view model alive itself. Its expiry
        // later means that both the sheet and the running send have let go of it.
        const std::weak_ptr<ReplyComposeViewModel> sending = sheet->viewModel().weak_from_this();

        // A running send loses nothing by closing: no question.
        QTest::mouseClick(r.button(u"reply-composer-close-button"_s), Qt::LeftButton);
        // The caller gets an empty result, since the sheet closed before the send had one to hand
        // over.
        QCOMPARE(runTask(std::move(task)), std::optional<ReplyComposerSubmitResult>());
        QTRY_VERIFY(!r.sheet());
        // Released only after the sheet is gone, so that the rest of the send runs without it.
        gate->release();
        // Expiry marks the end of the send, so the reply count below can be compared at once
        // without polling.
        QTRY_VERIFY(sending.expired());
        QCOMPARE(r.forum->replies.size(), 2);
        QVERIFY2(r.forum->replies.last().content.contains(u"/u/held.png"_s),
                 qPrintable(r.forum->replies.last().content));
        // The sheet's own snack bar host went with the sheet, so the receipt has to appear in the
        // window's host.
        SnackBarHost* windowSnackBars = SnackBarHost::of(page);
        QVERIFY(windowSnackBars);
        QTRY_VERIFY(windowSnackBars->currentSnackBar() &&
                    windowSnackBars->currentSnackBar()->message() == u"回复成功"_s);
    }

    // A blank tid still opens the sheet; sending says why it cannot, inside the sheet, and
    // keeps it open.
    void blankTidCannotSend()
    {
        ReplySheetApp r;
        const QString tid = r.keepThreadWithAReply();
        ThreadPage* page = r.openThread(tid);
        QVERIFY(page);
        // The last argument is a single space, not an empty string, so the sheet must treat white
        // space as no tid. The page below it has a good tid, which must not be used instead.
        auto task = replyComposerSheet::showReplyComposerSheet(r.app.context, page, u"当前帖子"_s,
                                                               u"讨论串"_s, std::nullopt, u" "_s);
        ReplyComposerSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = r.sheet()));
        auto* edit = sheet->findChild<QTextEdit*>(u"composer-text-edit"_s);
        edit->setFocus();
        commitText(edit, u"正文"_s);
        // With text written the button is enabled even without a usable tid; the refusal comes at
        // the send.
        QTRY_VERIFY(r.button(u"reply-composer-send-button"_s)->isEnabled());
        QTest::mouseClick(r.button(u"reply-composer-send-button"_s), Qt::LeftButton);
        QTRY_COMPARE(r.sheetSnackBar(), u"当前回复缺少 tid，暂时无法发送。"_s);
        QVERIFY(r.sheet());
        QVERIFY(r.button(u"reply-composer-send-button"_s)->isEnabled());
        QCOMPARE(r.forum->replies.size(), 1);
        SheetHost* host = AppRouterHarness::dialog<SheetHost>(u"reply-composer-sheet-card-host"_s);
        QVERIFY(host);
        // Closes the sheet by hand, since the refused send left it open and the task awaited below
        // ends only with the sheet.
        host->reject();
        QCOMPARE(runTask(std::move(task)), std::optional<ReplyComposerSubmitResult>());
    }
};

QTEST_MAIN(TestReplyComposerSheetFlow)
#include "test_reply_composer_sheet_flow.moc"
