/*
 * Checks that a CircularSpinner spins while it is visible and stops when it, or the window around
 * it, is hidden.
 */
#include "widgets/common/circular_spinner.h"

#include <QTest>

class TestCircularSpinner final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spinsOnlyWhileShown()
    {
        QWidget window;
        auto* spinner = new CircularSpinner(40, &window);
        QVERIFY(!spinner->isSpinning());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(spinner->isSpinning());

        // Hidden itself, or with the window it sits in.
        spinner->hide();
        QVERIFY(!spinner->isSpinning());
        spinner->show();
        QVERIFY(spinner->isSpinning());
        window.hide();
        QVERIFY(!spinner->isSpinning());
        window.show();
        QVERIFY(spinner->isSpinning());
    }

    void neverSpinsWhileNotShown()
    {
        QWidget window;
        auto* spinner = new CircularSpinner(40, &window);
        // An explicit hide() outlasts the parent's show(), because Qt then shows only children
        // that were not hidden explicitly. The spinner must go by its own visibility, not the
        // window's.
        spinner->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!spinner->isSpinning());
    }
};

QTEST_MAIN(TestCircularSpinner)
#include "test_circular_spinner.moc"
