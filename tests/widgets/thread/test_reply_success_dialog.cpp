/*
 * Opens the dialog over a shown window at two widths and checks that its card is centred and does
 * not run past either side.
 */
#include "widgets/thread/reply_success_dialog.h"

#include <QTest>

// The question after a sent reply stands in the middle of the window, whatever width its text
// asks for.
class TestReplySuccessDialog final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standsInTheMiddle_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide window") << 1280;
        QTest::newRow("narrow window") << 480;
    }
    void standsInTheMiddle()
    {
        QFETCH(int, width);
        QWidget window;
        window.resize(width, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ReplySuccessDialog* dialog = ReplySuccessDialog::openOver(&window);
        QTRY_VERIFY(dialog->isVisible());
        const QRect card = dialog->card()->geometry();
        // QRect centres are whole numbers: a dialog 1280 wide spans 0 to 1279 and has its centre
        // at 639. The card can round the other way, hence the slack of one pixel.
        QVERIFY2(qAbs(card.center().x() - dialog->rect().center().x()) <= 1,
                 qPrintable(QStringLiteral("card %1..%2 in %3")
                                .arg(card.left())
                                .arg(card.right())
                                .arg(dialog->width())));
        // right() is the last column inside the card, so it may reach width() - 1 but not width().
        QVERIFY(card.left() >= 0 && card.right() < dialog->width());
        dialog->reject();
    }
};

QTEST_MAIN(TestReplySuccessDialog)
#include "test_reply_success_dialog.moc"
