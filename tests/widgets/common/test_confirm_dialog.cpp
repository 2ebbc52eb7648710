/*
 * Checks a yes/no dialog that is drawn inside the asking widget's window: its layout, its hold on
 * the focus and on the mouse's back button, and its answers. ConfirmDialog::ask() returns a task;
 * a test waits in shownDialog() for the dialog, acts on it and then runs the task, which gives
 * true for the confirm button and false for a cancel. The window also holds a field and a button
 * behind the dialog, which show whether focus or events get past it.
 */
#include "support/task_runner.h"
#include "support/try_hang_guard.h"
#include "widgets/common/confirm_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The stem of the object names: the dialog is found as "question-dialog" and its text as
// "question-message".
const QString kName = QStringLiteral("question");

ConfirmDialog::Texts texts(const QString& message)
{
    return {QStringLiteral("取消固定贴"), message, QStringLiteral("取消"), QStringLiteral("确认")};
}

// Long enough to overflow a window 320 high, yet short enough to fit one of 1400 at the same
// width.
QString longMessage()
{
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("是否取消固定当前主贴“一个很长很长的标题”？");
    }
    return text;
}

// A view model's question, as the settings pages have them.
struct Question {
    QString title;
    QString message;
    QString cancelLabel;
    QString confirmLabel;
};

// Counts the mouse's back button anywhere, as the router's window-wide back handling sees it.
class BackCounter final : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is checked first, as the cast is valid only for a mouse event.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
            ++presses;
            // Swallows the press, so one click is not counted again as it passes on to parent
            // widgets.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestConfirmDialog final : public QObject {
    Q_OBJECT

private:
    QWidget* m_window = nullptr;
    QLineEdit* m_field = nullptr;

    // Polls until the dialog is visible. Gives null on a timeout, even if a hidden dialog was
    // found.
    ConfirmDialog* shownDialog()
    {
        ConfirmDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = m_window->findChild<ConfirmDialog*>(kName + QStringLiteral("-dialog"));
                return dialog && dialog->isVisible();
            },
            kTryHangGuardMs);
        return shown ? dialog : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_window = new QWidget;
        auto* layout = new QVBoxLayout(m_window);
        m_field = new QLineEdit(m_window);
        layout->addWidget(m_field);
        // A second widget that can take the focus, so a Tab that escaped the dialog would have
        // somewhere to go.
        layout->addWidget(new QPushButton(QStringLiteral("behind"), m_window));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_field->setFocus();
    }

    void cleanup()
    {
        // Deletes m_field too, as a child of the window; init() sets it again before the next
        // test.
        delete m_window;
        m_window = nullptr;
    }

    void longMessageScrollsOnlyWhenTheWindowIsShort_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short window") << 320 << true;
        QTest::newRow("tall window") << 1400 << false;
    }

    void longMessageScrollsOnlyWhenTheWindowIsShort()
    {
        QFETCH(int, windowHeight);
        QFETCH(bool, scrolls);
        m_window->resize(600, windowHeight);
        auto task = ConfirmDialog::ask(m_field, texts(longMessage()), kName);
        ConfirmDialog* dialog = shownDialog();
        QVERIFY(dialog);
        // Drawn inside the window, covering it.
        QVERIFY(!dialog->isWindow());
        QCOMPARE(dialog->parentWidget(), m_window);
        QCOMPARE(dialog->geometry(), m_window->rect());

        const QRect card = dialog->card()->geometry();
        QVERIFY(dialog->rect().contains(card));
        // The button's position is mapped into the dialog's coordinates, the ones the card's
        // geometry is in. The button must lie within the card even when the message is too long to
        // show whole.
        const QRect confirm(dialog->confirmButton()->mapTo(dialog, QPoint(0, 0)),
                            dialog->confirmButton()->size());
        QVERIFY(card.contains(confirm));
        auto* message = dialog->findChild<QLabel*>(kName + QStringLiteral("-message"));
        auto* area = dialog->findChild<QScrollArea*>();
        QVERIFY(message && area && area->widget() == message);
        // A maximum above zero means that part of the message lies outside the viewport.
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        if (!scrolls) {
            // The message wraps, so the height it needs depends on its width; the viewport must
            // offer at least that much.
            QVERIFY(area->viewport()->height() >= message->heightForWidth(message->width()));
        }
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(runTask(std::move(task)), true);
    }

    void focusStaysInsideAndReturnsAfterwards()
    {
        m_window->resize(600, 500);
        auto task = ConfirmDialog::ask(m_field, texts(QStringLiteral("是否继续？")), kName);
        ConfirmDialog* dialog = shownDialog();
        QVERIFY(dialog);
        QTRY_COMPARE(QApplication::focusWidget(), dialog->confirmButton());
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }
        // Sent to whichever child has the focus, so Escape has to cancel from there too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(runTask(std::move(task)), false);
        // Checked without waiting: the focus must be back in the field by the time the answer
        // arrives.
        QCOMPARE(QApplication::focusWidget(), m_field);
    }

    void askerWithoutItsContextAnswersNo()
    {
        auto* context = new QWidget(m_window);
        auto confirm = ConfirmDialog::asker<Question>(context, kName);
        // The asker outlives its context here. Calling it afterwards must give false without
        // showing a dialog, so the caller is not left waiting.
        delete context;
        QCOMPARE(runTask(confirm(Question{QStringLiteral("t"), QStringLiteral("m"),
                                          QStringLiteral("取消"), QStringLiteral("确认")})),
                 false);
        QVERIFY(!m_window->findChild<ConfirmDialog*>());
    }

    // The window's "back" would close the page under the dialog and leave its question
    // unanswerable: the dialog takes it first, as a cancel.
    void backWhileShownCancelsTheDialogOnly()
    {
        BackCounter router;
        // A filter on the application sees a press before the widget it is meant for. If the
        // dialog handled back only in its own mouse handler, the press would already have been
        // counted here.
        qApp->installEventFilter(&router);
        auto task = ConfirmDialog::ask(m_field, texts(QStringLiteral("是否继续？")), kName);
        ConfirmDialog* dialog = shownDialog();
        QVERIFY(dialog);
        QTest::mousePress(dialog, Qt::BackButton, {}, QPoint(4, 4));
        QCOMPARE(runTask(std::move(task)), false);
        QCOMPARE(router.presses, 0);

        // Without a dialog, back reaches the window's handling again.
        QTest::mousePress(m_field, Qt::BackButton, {}, QPoint(4, 4));
        QCOMPARE(router.presses, 1);
        qApp->removeEventFilter(&router);
    }
};

QTEST_MAIN(TestConfirmDialog)
#include "test_confirm_dialog.moc"
