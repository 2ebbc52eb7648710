#include "theme/focus_ring.h"
#include "widgets/common/hover_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

namespace {

class ProbeButton final : public HoverButton {
public:
    using HoverButton::HoverButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

// The focus ring marks focus the user moved with the Tab key only: not a click, and not the
// focus moving on because the focused control was hidden (a page closing).
class TestKeyboardFocusRing final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyTheTabKeyShowsTheRing()
    {
        focusRing::watchPointerPresses(*qApp);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* first = new ProbeButton(&window);
        auto* second = new ProbeButton(&window);
        for (ProbeButton* button : {first, second}) {
            button->setFocusPolicy(Qt::StrongFocus);
            button->setMinimumSize(40, 40);
            layout->addWidget(button);
        }
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) {
            QSKIP("no active window on this platform");
        }

        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(first->hasFocus());
        QVERIFY(!first->hasKeyboardFocus());

        first->hide();
        QVERIFY(second->hasFocus());
        QVERIFY(!second->hasKeyboardFocus());
        QVERIFY(!focusRing::showsFor(*second));

        first->show();
        QTest::keyClick(second, Qt::Key_Tab);
        QVERIFY(first->hasFocus());
        QVERIFY(first->hasKeyboardFocus());
        QVERIFY(focusRing::showsFor(*first));

        // After a click the window no longer counts as keyboard driven.
        QTest::mouseClick(second, Qt::LeftButton);
        second->hide();
        QVERIFY(first->hasFocus());
        QVERIFY(!first->hasKeyboardFocus());
    }
};

QTEST_MAIN(TestKeyboardFocusRing)
#include "test_keyboard_focus_ring.moc"
