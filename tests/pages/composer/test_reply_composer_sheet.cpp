/*
 * Drives the reply composer sheet the way a user would and checks what it shows, how it moves and
 * what it answers. Tests of the open sheet start its coroutine, look up host and composer by
 * object name under a fresh window, act on them with keys, clicks or drag signals, and then run
 * the task to its end to read the optional result. Other tests build the composer or its context
 * card directly, without a host, to check text and layout rules. Host animations are off, so the
 * host's card geometry can be compared right after an action.
 */
#include "pages/composer/reply_composer_sheet.h"
#include "support/task_runner.h"
#include "utils/app_context.h"
#include "utils/single_line_text.h"
#include "viewModels/composer/reply_compose_view_model.h"
#include "widgets/common/confirm_dialog.h"
#include "widgets/common/sheet_host.h"
#include "widgets/composer/composer_close_guard.h"
#include "widgets/composer/composer_text_edit.h"
#include "widgets/composer/quill_composer_editor.h"
#include "widgets/composer/reply/composer_context_preview_card.h"
#include "widgets/composer/reply/reply_composer_drag_handle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Qt Test runs the private slots by itself: initTestCase() once, init() and cleanup() around each
// test function and data row, and a slot ending in _data to fill the table of its namesake.
// Helpers therefore belong in the plain private section, or they would be run as tests.
class TestReplyComposerSheet final : public QObject {
    Q_OBJECT

private:
    // Parent for the sheets opened through the coroutine and root of the lookups below. init()
    // replaces it, so no widget carries over from one test to the next.
    std::unique_ptr<QWidget> m_window;
    // One context serves the whole run, as init() renews only the window. It is declared after
    // m_window and so destroyed before it, which is harmless to widgets only because cleanup() has
    // already deleted the window by then.
    AppContext m_context;

    SheetHost* host() const
    {
        // The lookup goes by object name and gives null once the host is destroyed, so tests use
        // !host() to wait for the sheet to be gone. A host that is closed but not yet deleted is
        // still found.
        return m_window->findChild<SheetHost*>(u"reply-composer-sheet-card-host"_s);
    }
    ReplyComposerSheet* sheet() const
    {
        return m_window->findChild<ReplyComposerSheet*>(u"reply-composer-sheet"_s);
    }

    QCoro::Task<std::optional<ReplyComposerSubmitResult>>
    open(const QString& label = u"回复给 3 楼 · abc"_s,
         const std::optional<QString>& preview = u"原文"_s)
    {
        // The quoted post's id comes before the thread's: "42" is read back as quotePid() and "7"
        // as tid(). The task has to be kept by the caller and run to its end after the sheet is
        // closed.
        return replyComposerSheet::showReplyComposerSheet(m_context, m_window.get(), label, preview,
                                                          u"42"_s, u"7"_s);
    }

    // The card where a sheet of size t pulled down by offset sits in the test window.
    QRect expectedCard(double t, double offset) const
    {
        // In the 700 high window, t = 0 gives a margin of 12 and a height of 0.9 * 676 = 608.4,
        // rounded to 608, so the top is at 80. At t = 0.5 the margin is 6 and the height 0.95 *
        // 688 = 653.6, rounded to 654, with the top at 40. At t = 1 the card fills the window.
        const double margin = 12 * (1 - t);
        const int height = int(std::lround((0.9 + 0.1 * t) * (m_window->height() - 2 * margin)));
        const int side = int(std::lround(margin));
        // Only the bottom gap takes the offset, so a pull moves the card without shrinking it.
        // With t = 0 and offset 100 the gap is -88: the card's top goes from 80 to 180 and its
        // lower part leaves the window.
        const int bottom = int(std::lround(margin - offset));
        return {side, m_window->height() - bottom - height, m_window->width() - 2 * side, height};
    }

private Q_SLOTS:
    // The setting is static, so once is enough for all tests. Values that the composer itself
    // moves are still awaited with the QTRY macros.
    void initTestCase() { SheetHost::setAnimationsEnabled(false); }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Deleting the window also deletes any host left under it by a test that stopped at a failed
    // check.
    void cleanup() { m_window.reset(); }

    void showsTheComposerOnTheWindowsBottomEdge()
    {
        auto task = open();
        SheetHost* sheetHost = host();
        QVERIFY(sheetHost && sheetHost->isVisible());
        ReplyComposerSheet* composer = sheet();
        QVERIFY(composer && composer->isVisible());
        QCOMPARE(composer->tid(), u"7"_s);
        QCOMPARE(composer->quotePid(), u"42"_s);
        QCOMPARE(composer->title(), u"发送回复"_s);
        QCOMPARE(composer->submitLabel(), u"发送"_s);
        QCOMPARE(composer->placeholder(), u"写下你的回复"_s);
        QVERIFY(composer->allowVideo());
        QCOMPARE(composer->findChild<QLabel*>(u"reply-composer-title"_s)->text(), u"发送回复"_s);
        // 0.9 of the window inside a margin of 12, on the bottom; the composer draws its own
        // handle and header.
        QCOMPARE(sheetHost->card()->geometry(), expectedCard(0, 0));
        QCOMPARE(sheetHost->frame().radius, std::optional<double>(28));
        QVERIFY(
            !sheetHost->findChild<QWidget*>(u"reply-composer-sheet-card-handle"_s)->isVisible());
        QVERIFY(composer->findChild<QWidget*>(u"reply-composer-drag-handle-zone"_s)->isVisible());
        QCOMPARE(composer->dragHandle()->cursor().shape(), Qt::SizeVerCursor);
        QCOMPARE(composer->dragHandle()->height(), 24);

        // A click on the barrier leaves it open.
        QTest::mouseClick(sheetHost, Qt::LeftButton, {}, QPoint(500, 20));
        QVERIFY(host() && host()->isVisible());
        sheetHost->reject();
        QCOMPARE(runTask(std::move(task)), std::optional<ReplyComposerSubmitResult>());
    }

    // The keys typed first go into the reply.
    void opensWithTheKeyboardInTheEditor()
    {
        auto task = open();
        ReplyComposerSheet* composer = sheet();
        QVERIFY(composer);
        // Focus may arrive only once events are processed, hence the wait instead of a single
        // check.
        QTRY_VERIFY(composer->editor()->textEdit()->hasFocus());
        host()->reject();
        QCOMPARE(runTask(std::move(task)), std::optional<ReplyComposerSubmitResult>());
    }

    // "发送" with nothing written says so where it can be seen: the status stands outside the
    // scrolling column, inside the sheet.
    void statusStaysInView()
    {
        m_window->resize(1280, 900);
        auto task = open();
        ReplyComposerSheet* composer = sheet();
        QVERIFY(composer);
        QTest::mouseClick(composer->findChild<QAbstractButton*>(u"reply-composer-send-button"_s),
                          Qt::LeftButton);
        auto* status = composer->findChild<QWidget*>(u"reply-composer-status"_s);
        QTRY_VERIFY(status->isVisible());
        QVERIFY(!composer->findChild<QWidget*>(u"reply-composer-content-scroll"_s)
                     ->isAncestorOf(status));
        // A widget's own geometry is relative to its parent, so the status is mapped into the
        // composer's coordinates before the two rectangles are compared. contains() holds only if
        // the whole status fits.
        const QRect shown(status->mapTo(composer, QPoint(0, 0)), status->size());
        QVERIFY(composer->rect().contains(shown));
        host()->reject();
        QCOMPARE(runTask(std::move(task)), std::optional<ReplyComposerSubmitResult>());
    }

    void answersOnlyForASentReply_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sent");
        // Only the first row carries a ReplyComposerSubmitResult. The rest must all come back as
        // an empty optional, whether the host was closed with a foreign value or the user backed
        // out.
        QTest::newRow("sent") << "sent" << true;
        QTest::newRow("closed with another value") << "other" << false;
        QTest::newRow("close button") << "close" << false;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("Esc") << "escape" << false;
    }
    void answersOnlyForASentReply()
    {
        QFETCH(QString, how);
        QFETCH(bool, sent);
        auto task = replyComposerSheet::showReplyComposerSheet(
            m_context, m_window.get(), u"当前帖子"_s, std::nullopt, std::nullopt, u"7"_s);
        SheetHost* sheetHost = host();
        QVERIFY(sheetHost);
        ReplyComposerSheet* composer = sheet();
        // A missing quoted post, passed as nullopt, reaches the composer as an empty string.
        QVERIFY(composer->quotePid().isEmpty());
        if (how == u"sent") {
            sheetHost->closeWith(QVariant::fromValue(ReplyComposerSubmitResult()));
        } else if (how == u"other") {
            // An int in the QVariant is not a submit result, so the coroutine has to check the
            // type of the value and not just that there is one.
            sheetHost->closeWith(5);
        } else if (how == u"close" || how == u"cancel") {
            auto* button = composer->findChild<QAbstractButton*>(
                how == u"close" ? u"reply-composer-close-button"_s
                                : u"reply-composer-cancel-button"_s);
            // Nothing has been written here, so both buttons must close at once. A question would
            // leave the task below waiting for an answer that this test does not give.
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QTest::keyClick(sheetHost, Qt::Key_Escape);
        }
        const auto result = runTask(std::move(task));
        QCOMPARE(result.has_value(), sent);
        // The task can finish before the host is deleted, so its disappearance is awaited
        // separately.
        QTRY_VERIFY(!host());
    }

    // What the reply answers names a floor and its author: shown on one line, cut when long.
    void contextLabelIsOneLine_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // Each break character becomes a space of its own: "\n" gives one, "\r\n" gives two. Runs
        // of spaces are not merged, which is why two stand before the last word.
        QTest::newRow("plain") << u"回复给 3 楼 · 雨夜"_s << u"回复给 3 楼 · 雨夜"_s;
        QTest::newRow("line breaks")
            << u"回复给 3 楼 · 雨\n夜\r\n行人"_s << u"回复给 3 楼 · 雨 夜  行人"_s;
        // The line separator U+2028 turns into a space like other breaks, while the direction
        // override vanishes without leaving one. The control character at the end leaves no
        // trailing space either.
        QTest::newRow("separator, override and a control")
            << u"回复给 3 楼 · \u202e雨\u2028夜\u0007"_s << u"回复给 3 楼 · 雨 夜"_s;
        const QString name = QString(10'000, QChar(u'长'));
        QTest::newRow("10,000 characters")
            << u"回复给 "_s + name
            << u"回复给 "_s + name.left(text::kSingleLineMaxLength - 4) + u"…"_s;
    }

    void contextLabelIsOneLine()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        // Built without a host or parent, so the unique_ptr owns the composer and deletes it at
        // the end of the test.
        std::unique_ptr<ReplyComposerSheet> composer(
            replyComposerSheet::create(m_context, u"7"_s, QString(), label, std::nullopt, false));
        QCOMPARE(composer->contextLabel(), shown);
        const auto* text = composer->findChild<QLabel*>(u"reply-composer-context-label"_s);
        QVERIFY(text);
        QCOMPARE(text->text(), shown);
    }

    // No card (and no gap) without a label or a preview.
    void noContextCardWhenBothAreBlank()
    {
        // Both texts hold nothing but whitespace, a line break among it, and must count as absent
        // just as a missing preview does.
        std::unique_ptr<ReplyComposerSheet> composer(
            replyComposerSheet::create(m_context, u"7"_s, QString(), u"  "_s, u" \n"_s, false));
        QVERIFY(!composer->contextCard());
        QVERIFY(!composer->findChild<QWidget*>(u"reply-composer-context-card"_s));
    }

    // A long context is clipped at 132 with a fade and "展开回复"; expanded it shows whole;
    // shortened, the toggle and the clip go.
    void contextCardCollapses()
    {
        QWidget frame;
        frame.resize(400, 600);
        QString longPreview;
        for (int line = 0; line < 10; ++line) {
            longPreview += u"第 %1 行\n"_s.arg(line);
        }
        // The frame is the parent and deletes the card, so the raw pointer must not be deleted
        // here. The fixed width matters because it decides how the text wraps and with it
        // bodyHeight().
        auto* card = new ComposerContextPreviewCard(u"回复给 3 楼 · abc"_s, longPreview, &frame);
        card->setFixedWidth(400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* box = card->findChild<QWidget*>(u"reply-composer-context-preview"_s);
        auto* toggle = card->findChild<QAbstractButton*>(u"reply-composer-context-toggle"_s);
        auto* fade = card->findChild<QWidget*>(u"reply-composer-context-fade"_s);
        QVERIFY(box && toggle && fade);
        QVERIFY(card->bodyHeight() > 132);
        QVERIFY(card->isCollapsible());
        QCOMPARE(box->height(), 132);
        QVERIFY(fade->isVisible());
        // QRect::bottom() is the last row inside the rectangle, one less than its y plus height,
        // so the 1 is added to compare the fade's lower edge with the clip at 132.
        QCOMPARE(fade->geometry().bottom() + 1, 132);
        // The fade lies over the text, and without this attribute it would take the mouse events
        // meant for what is under it.
        QVERIFY(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(toggle->isVisible());
        QCOMPARE(toggle->text(), u"展开回复"_s);

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(card->isExpanded());
        QTRY_COMPARE(box->height(), card->bodyHeight());
        QVERIFY(!fade->isVisible());
        QCOMPARE(toggle->text(), u"收起回复"_s);
        // The button was found as a QAbstractButton, and turn() exists on its real type. The cast
        // is unchecked, so the toggle has to remain a ComposerContextToggle.
        QTRY_COMPARE(static_cast<ComposerContextToggle*>(toggle)->turn(), 1.0);

        // The card is still expanded at this point, so new content that fits must also reset that
        // state and not merely hide the toggle.
        card->setContent(u"回复给 3 楼 · abc"_s, u"短"_s);
        QVERIFY(!card->isCollapsible());
        QVERIFY(!card->isExpanded());
        QVERIFY(!toggle->isVisible());
        QTRY_COMPARE(box->height(), card->bodyHeight());
        QVERIFY(card->bodyHeight() < 132);
        // Toggling a short context does nothing.
        card->toggleExpanded();
        QVERIFY(!card->isExpanded());
    }

    // The handle's drags resize, spring back, go full size, and close the sheet.
    void dragsOverTheHandle()
    {
        auto task = open();
        ReplyComposerSheet* composer = sheet();
        QVERIFY(composer);
        ReplyComposerDragHandle* handle = composer->dragHandle();
        SheetHost* sheetHost = host();

        // A real mouse drag of 70 up from the default size.
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        QTest::mouseMove(handle, handle->rect().center() - QPoint(0, 70));
        // 70 up is half the way, so a pull of 140 spans the range from the default size to full.
        // The handle grows along with it, from 24 to 28 here.
        QCOMPARE(composer->fullscreenValue(), 0.5);
        QCOMPARE(handle->height(), 28);
        QCOMPARE(sheetHost->card()->geometry(), expectedCard(0.5, 0));
        // Ending through the signal fixes its argument at 0. From the halfway point that falls
        // back to the default size.
        Q_EMIT handle->dragEnded(0);
        QTRY_COMPARE(composer->fullscreenValue(), 0.0);

        Q_EMIT handle->dragStarted();
        Q_EMIT handle->dragUpdated(-70);
        // The pull is the same 70 as before, yet the argument of -800 sends the sheet on to full
        // size where 0 let it fall back.
        Q_EMIT handle->dragEnded(-800);
        QTRY_COMPARE(composer->fullscreenValue(), 1.0);
        QVERIFY(composer->isFullscreen());
        QCOMPARE(sheetHost->card()->geometry(), m_window->rect());
        QCOMPARE(sheetHost->frame().radius, std::optional<double>(0));
        auto* toggle = composer->findChild<QAbstractButton*>(u"reply-composer-fullscreen-toggle"_s);
        QCOMPARE(toggle->toolTip(), u"恢复默认大小"_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(composer->fullscreenValue(), 0.0);
        QCOMPARE(toggle->toolTip(), u"全屏显示"_s);

        // 100 down springs back.
        Q_EMIT handle->dragStarted();
        Q_EMIT handle->dragUpdated(100);
        QCOMPARE(sheetHost->card()->geometry(), expectedCard(0, 100));
        Q_EMIT handle->dragEnded(0);
        QTRY_COMPARE(composer->dismissOffset(), 0.0);
        QCOMPARE(sheetHost->card()->geometry(), expectedCard(0, 0));

        // 130 down closes, without a result.
        Q_EMIT handle->dragStarted();
        Q_EMIT handle->dragUpdated(130);
        Q_EMIT handle->dragEnded(0);
        // runTask() returns only when the coroutine ends, so getting here already shows that the
        // drag closed the sheet.
        QCOMPARE(runTask(std::move(task)), std::optional<ReplyComposerSubmitResult>());
    }

    // Closing with something written asks first, whichever way it is closed; "继续编辑" keeps
    // the sheet and what was written, "放弃" closes it without a result.
    void closingWithWritingAsksFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "close";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("pulled down") << "drag";
    }
    void closingWithWritingAsksFirst()
    {
        QFETCH(QString, how);
        auto task = open();
        ReplyComposerSheet* composer = sheet();
        QVERIFY(composer);
        QTextEdit* editor = composer->editor()->textEdit();
        editor->setFocus();
        QInputMethodEvent typing;
        // A committed string enters the editor as text from an input method does, which suits
        // Chinese text that key clicks cannot type directly.
        typing.setCommitString(u"写了一半的回复"_s);
        QApplication::sendEvent(editor, &typing);
        // Runs twice, first for the answer that keeps the sheet and then for the one that
        // discards. The second run works only if the composer and editor outlive the first
        // question.
        const auto closeIt = [&] {
            if (how == u"escape") {
                QTest::keyClick(editor, Qt::Key_Escape);
            } else if (how == u"drag") {
                Q_EMIT composer->dragHandle()->dragStarted();
                Q_EMIT composer->dragHandle()->dragUpdated(130);
                Q_EMIT composer->dragHandle()->dragEnded(0);
            } else {
                QTest::mouseClick(composer->findChild<QAbstractButton*>(
                                      how == u"close" ? u"reply-composer-close-button"_s
                                                      : u"reply-composer-cancel-button"_s),
                                  Qt::LeftButton);
            }
        };
        // Looked up anew on each call because an answered dialog is destroyed and the next close
        // makes another. A stored pointer would dangle after the first answer.
        const auto question = [this] {
            return m_window->findChild<ConfirmDialog*>(u"composer-discard-dialog"_s);
        };

        closeIt();
        QTRY_VERIFY(question() && question()->isVisible());
        QCOMPARE(question()->findChild<QLabel*>(u"composer-discard-title"_s)->text(),
                 ComposerCloseGuard::question);
        QCOMPARE(question()->confirmButton()->text(), u"放弃"_s);
        QCOMPARE(question()->cancelButton()->text(), u"继续编辑"_s);
        // A second close while asked changes nothing.
        composer->requestClose();
        QCOMPARE(m_window->findChildren<ConfirmDialog*>().size(), 1);
        QTest::mouseClick(question()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QVERIFY(sheet() && host() && !host()->isClosing());
        // Matters for the "drag" row, where the sheet was pulled 130 down before the question came
        // up and has to return to its place once the user stays.
        QTRY_COMPARE(composer->dismissOffset(), 0.0);
        QVERIFY(editor->toPlainText().contains(u"写了一半的回复"_s));

        closeIt();
        QTRY_VERIFY(question() && question()->isVisible());
        QTest::mouseClick(question()->confirmButton(), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)), std::optional<ReplyComposerSubmitResult>());
        QTRY_VERIFY(!host());
    }

    // The toolbar offers videos only where they are allowed; the panel says what happens.
    void videoActionOnlyWhereAllowed_data()
    {
        QTest::addColumn<bool>("allowVideo");
        QTest::newRow("sheet of the thread page") << true;
        QTest::newRow("route's sheet") << false;
    }
    void videoActionOnlyWhereAllowed()
    {
        QFETCH(bool, allowVideo);
        std::unique_ptr<ReplyComposerSheet> composer(replyComposerSheet::create(
            m_context, u"7"_s, QString(), u"当前帖子"_s, std::nullopt, allowVideo));
        // The button is absent altogether, not hidden or disabled, where videos are not allowed.
        // The cast makes both sides bool, as QCOMPARE needs matching types.
        QCOMPARE(bool(composer->findChild<QWidget*>(u"composer-toolbar-video-button"_s)),
                 allowVideo);
        QVERIFY(composer->findChild<QWidget*>(u"composer-toolbar-vote-button"_s));
        const QList<QLabel*> labels = composer->findChildren<QLabel*>();
        const QString description = allowVideo ? ReplyComposeViewModel::panelDescriptionWithVideo
                                               : ReplyComposeViewModel::panelDescription;
        // The description's label is not looked up by name, so any label in the composer with
        // exactly this text satisfies the check.
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [&](QLabel* label) { return label->text() == description; }));
        QCOMPARE(composer->findChild<QLabel*>(u"reply-composer-readiness"_s)->text(),
                 ReplyComposeViewModel::notReadyText);
    }
};

// Supplies main() with the application object and runs the class above. The .moc include after it
// is needed because a Q_OBJECT class defined in a .cpp file has its meta-object code compiled into
// that same file.
QTEST_MAIN(TestReplyComposerSheet)
#include "test_reply_composer_sheet.moc"
