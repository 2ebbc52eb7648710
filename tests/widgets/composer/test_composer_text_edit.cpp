/*
 * Checks the text widget of the composer together with its document controller, which holds the
 * delta, the selection and the undo history. open() builds a fresh pair for a test, and input is
 * then sent to the widget as key, input method or drag events. Results are read from the
 * controller, and the widget's own cursor is compared with the controller's selection where the
 * two must agree. cleanup() takes the pair apart after each test or data row, the widget first.
 */
#include "support/composer_document_checks.h"
#include "viewModels/composer/composer_delta_clipboard.h"
#include "viewModels/composer/composer_document_controller.h"
#include "widgets/composer/composer_text_edit.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

using namespace Qt::StringLiterals;

using KeyScript = std::function<void(QWidget*)>;
// A data row can carry a whole key sequence as a function, so rows needing one key and rows
// needing several share one test body.
Q_DECLARE_METATYPE(KeyScript)
Q_DECLARE_METATYPE(ComposerSelection)

namespace {

using composerTestText::compact;
using composerTestText::deltaOf;

void sendPreedit(QWidget* target, const QString& text)
{
    QTextCharFormat underline;
    // The whole composition is underlined, and the caret is placed after its last character. The 1
    // in the cursor attribute makes that caret visible; 0 would hide it.
    underline.setFontUnderline(true);
    QInputMethodEvent event(
        text, {{QInputMethodEvent::TextFormat, 0, int(text.size()), QVariant(underline)},
               {QInputMethodEvent::Cursor, int(text.size()), 1, {}}});
    QApplication::sendEvent(target, &event);
}

void sendCommit(QWidget* target, const QString& text)
{
    // The event has no preedit text, so it ends a running composition and inserts the committed
    // text in one go.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestComposerTextEdit final : public QObject {
    Q_OBJECT

private:
    // The widget is given a plain pointer to the controller. Members are destroyed in reverse
    // order, so with the controller declared first the widget goes away before it.
    std::unique_ptr<ComposerDocumentController> m_controller;
    std::unique_ptr<ComposerTextEdit> m_edit;

    void open(const QString& delta, ComposerSelection selection)
    {
        m_controller = std::make_unique<ComposerDocumentController>();
        // The content and selection are set before the widget is created, so it has to pick up the
        // existing state rather than be told of a change.
        m_controller->setDelta(deltaOf(delta), selection);
        m_edit = std::make_unique<ComposerTextEdit>(m_controller.get());
        m_edit->resize(500, 300);
        m_edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_edit.get()));
    }

private Q_SLOTS:
    void cleanup()
    {
        // Same order as destruction would use: the widget must not outlive the controller it
        // points to.
        m_edit.reset();
        m_controller.reset();
    }

    void inputMethodCommitIsOneChange()
    {
        open(u"[{\"insert\":\"ab\\n\"}]"_s, ComposerSelection::collapsed(1));
        // The spies are made after open(), so loading the document is not counted.
        QSignalSpy changes(m_controller.get(), &ChangeNotifier::changed);
        QSignalSpy contents(m_controller->document(), &QTextDocument::contentsChanged);
        const int caret = m_edit->textCursor().position();

        // Each step replaces the composition before it, as an input method does while letters are
        // typed.
        for (const QString& step : {u"n"_s, u"ni"_s, u"ni h"_s}) {
            sendPreedit(m_edit.get(), step);
            QCOMPARE(m_edit->preeditText(), step);
        }
        // Composing must leave the controller, its document and its selection untouched; otherwise
        // half-typed letters would become edits and undo steps.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(contents.size(), 0);
        QCOMPARE(m_controller->selection(), ComposerSelection::collapsed(1));
        QCOMPARE(m_edit->textCursor().position(), caret);
        QCOMPARE(m_controller->plainText(), u"ab\n"_s);
        // Text being composed lives in the block's layout and not in the document, which is why
        // plainText() above does not have it.
        const QTextBlock block = m_controller->document()->firstBlock();
        QCOMPARE(block.layout()->preeditAreaText(), u"ni h"_s);

        // The commit goes in at the caret, position 1, and adds two characters, so the caret ends
        // at 3. It counts as a single change of both the controller and the document.
        sendCommit(m_edit.get(), u"你好"_s);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(contents.size(), 1);
        QCOMPARE(m_controller->plainText(), u"a你好b\n"_s);
        QCOMPARE(m_controller->selection(), ComposerSelection::collapsed(3));
        QCOMPARE(m_edit->textCursor().position(), 3);
        QVERIFY(m_edit->preeditText().isEmpty());
        QVERIFY(block.layout()->preeditAreaText().isEmpty());
        // A single undo takes back the whole commit, with no trace of the composing steps.
        m_controller->undo();
        QCOMPARE(m_controller->plainText(), u"ab\n"_s);
    }

    void keysGoThroughTheController_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<ComposerSelection>("selection");
        QTest::addColumn<KeyScript>("keys");
        QTest::addColumn<QString>("expected");
        const QString ab = u"[{\"insert\":\"ab\\n\"}]"_s;
        // Both helpers capture by value, because the function they return runs later, when the
        // data function has already finished.
        const auto type = [](const QString& text) {
            return KeyScript([text](QWidget* w) { QTest::keyClicks(w, text); });
        };
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
            return KeyScript([=](QWidget* w) { QTest::keyClick(w, key, modifiers); });
        };
        QTest::newRow("typing") << ab << ComposerSelection::collapsed(2) << type(u"cd"_s)
                                << u"[{\"insert\":\"abcd\\n\"}]"_s;
        QTest::newRow("enter opens a line")
            << ab << ComposerSelection::collapsed(1) << press(Qt::Key_Return)
            << u"[{\"insert\":\"a\\nb\\n\"}]"_s;
        // The "c" is typed to show which line it lands on and that this line has no header
        // attribute, while the heading keeps its own.
        QTest::newRow("enter at the end of a heading starts a plain line")
            << u"[{\"insert\":\"ab\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}}]"_s
            << ComposerSelection::collapsed(2) << KeyScript([](QWidget* w) {
                   QTest::keyClick(w, Qt::Key_Return);
                   QTest::keyClicks(w, u"c"_s);
               })
            << u"[{\"insert\":\"ab\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":1}},"
               "{\"insert\":\"c\\n\"}]"_s;
        QTest::newRow("backspace") << ab << ComposerSelection::collapsed(2)
                                   << press(Qt::Key_Backspace) << u"[{\"insert\":\"a\\n\"}]"_s;
        QTest::newRow("ctrl+b bolds the selection")
            << ab << ComposerSelection{0, 1} << press(Qt::Key_B, Qt::ControlModifier)
            << u"[{\"insert\":\"a\",\"attributes\":{\"bold\":true}},{\"insert\":\"b\\n\"}]"_s;
        // Two characters are typed and one undo removes both, so consecutive typing forms a single
        // undo step.
        QTest::newRow("ctrl+z undoes the typing")
            << ab << ComposerSelection::collapsed(2) << KeyScript([](QWidget* w) {
                   QTest::keyClicks(w, u"xy"_s);
                   QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
               })
            << ab;
        // The caret is at the end of "ab". Delete takes away the divider together with its line
        // break instead of joining the two lines, which leaves the plain "ab" document.
        QTest::newRow("delete above a divider removes it")
            << u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"divider\":\"hr\"}},{\"insert\":\"\\n\"}]"_s
            << ComposerSelection::collapsed(2) << press(Qt::Key_Delete) << ab;
        // The divider is at position 3 and its line break at 4. One press takes the caret from 2
        // to the start of "cd" at 5, so the "x" goes in front of it.
        QTest::newRow("right arrow steps over a divider, then types below it")
            << u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"divider\":\"hr\"}},"
               "{\"insert\":\"\\ncd\\n\"}]"_s
            << ComposerSelection::collapsed(2) << KeyScript([](QWidget* w) {
                   QTest::keyClick(w, Qt::Key_Right);
                   QTest::keyClicks(w, u"x"_s);
               })
            << u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"divider\":\"hr\"}},"
               "{\"insert\":\"\\nxcd\\n\"}]"_s;
        // Moving down from position 1 would land on the divider's line. The caret goes on to the
        // start of the next line, so the "x" again comes before "cd".
        QTest::newRow("down arrow onto a divider's line steps over it")
            << u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"divider\":\"hr\"}},"
               "{\"insert\":\"\\ncd\\n\"}]"_s
            << ComposerSelection::collapsed(1) << KeyScript([](QWidget* w) {
                   QTest::keyClick(w, Qt::Key_Down);
                   QTest::keyClicks(w, u"x"_s);
               })
            << u"[{\"insert\":\"ab\\n\"},{\"insert\":{\"divider\":\"hr\"}},"
               "{\"insert\":\"\\nxcd\\n\"}]"_s;
    }
    void keysGoThroughTheController()
    {
        QFETCH(QString, initial);
        QFETCH(ComposerSelection, selection);
        QFETCH(KeyScript, keys);
        QFETCH(QString, expected);
        open(initial, selection);
        keys(m_edit.get());
        QCOMPARE(m_controller->delta().toJsonString(), compact(expected));
        QCOMPARE(composerDocumentFault(*m_controller), QString());
        const ComposerSelection now = m_controller->selection();
        // The base of the selection is the cursor's anchor and the extent is its moving end.
        // Comparing both catches a widget cursor that was left behind by the edit.
        QCOMPARE(m_edit->textCursor().anchor(), int(now.base));
        QCOMPARE(m_edit->textCursor().position(), int(now.extent));
    }

    // A drag carried over the edit and dropped between "a" and "b": text is pasted there as
    // plain text; files, pictures and a read-only edit take nothing.
    void dragAndDrop_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readOnly");
        // Whether the event is expected to be accepted, which has to be the same for the enter,
        // the move and the drop.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("expected");
        const QString untouched = u"[{\"insert\":\"ab\\n\"}]"_s;
        QTest::newRow("text, its markup left out")
            << u"text"_s << false << true << u"[{\"insert\":\"a拖入b\\n\"}]"_s;
        QTest::newRow("a file, whatever text names it") << u"file"_s << false << false << untouched;
        QTest::newRow("a picture") << u"image"_s << false << false << untouched;
        QTest::newRow("text on a read-only edit") << u"text"_s << true << false << untouched;
    }
    void dragAndDrop()
    {
        QFETCH(QString, kind);
        QFETCH(bool, readOnly);
        QFETCH(bool, taken);
        QFETCH(QString, expected);
        open(u"[{\"insert\":\"ab\\n\"}]"_s, ComposerSelection::collapsed(0));
        m_edit->setComposerReadOnly(readOnly);
        QMimeData data;
        if (kind == u"text") {
            // The same words are offered as plain text and as bold HTML; the expected delta has no
            // bold attribute, so only the plain form may be used.
            data.setText(u"拖入"_s);
            data.setHtml(u"<b>拖入</b>"_s);
        } else if (kind == u"file") {
            // File managers often offer a path as text next to the file's URL. With both present
            // the drag must be refused and the path not pasted.
            data.setUrls({QUrl::fromLocalFile(u"/tmp/picture.png"_s)});
            data.setText(u"/tmp/picture.png"_s);
        } else {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            data.setImageData(picture);
        }
        // Position 1 is between "a" and "b". cursorRect() gives viewport coordinates, which the
        // drag events need too, as they are sent to the viewport.
        QTextCursor between(m_controller->document());
        between.setPosition(1);
        const QPoint point = m_edit->cursorRect(between).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QWidget* viewport = m_edit->viewport();

        QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QCOMPARE(enter.isAccepted(), taken);
        QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(move.isAccepted(), taken);
        // Dropped even where the drag was refused: the drop itself refuses too.
        QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QCOMPARE(drop.isAccepted(), taken);

        QCOMPARE(m_controller->delta().toJsonString(), compact(expected));
        // A dropped file or picture must not have become an embed either.
        QVERIFY(m_controller->embeds().empty());
        QCOMPARE(composerDocumentFault(*m_controller), QString());
        if (taken) {
            // The two dropped characters went in at 1, so the caret stands after them at 3,
            // although it was at 0 before the drag.
            QCOMPARE(m_controller->selection(), ComposerSelection::collapsed(3));
        }
    }

    void readOnlyTakesNoEdits()
    {
        open(u"[{\"insert\":\"ab\\n\"}]"_s, ComposerSelection::collapsed(1));
        m_edit->setComposerReadOnly(true);
        // Typing, deleting and committing from an input method reach the widget in different ways,
        // so each one is tried against the read-only state.
        QTest::keyClicks(m_edit.get(), u"xy"_s);
        QTest::keyClick(m_edit.get(), Qt::Key_Backspace);
        sendCommit(m_edit.get(), u"你"_s);
        QCOMPARE(m_controller->plainText(), u"ab\n"_s);
        // Selecting still works when editing does not. The range ends at 2, leaving out the
        // document's final line break.
        QTest::keyClick(m_edit.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_controller->selection(), (ComposerSelection{0, 2}));
    }
};

QTEST_MAIN(TestComposerTextEdit)
#include "test_composer_text_edit.moc"
