#pragma once

#include <QObject>

#include <functional>

class QAbstractScrollArea;
class QKeyEvent;

// The reader's keys on a vertical scroll area: PageUp and PageDown, and Space (with Shift
// upwards), move by the viewport's height less kPageOverlap; Up and Down by the bar's single
// step; Home and End go to the top and the bottom; F5 refreshes. Modifiers other than Shift on
// Space are not looked at.
//
// It handles the keys that reach the area: those pressed while the area has the focus, and
// those that a focused widget inside it leaves unused (a card that takes Space keeps it). A
// body whose own keyPressEvent should scroll too calls handle() from there.
class ScrollKeys final : public QObject {
    Q_OBJECT

public:
    static constexpr int kPageOverlap = 48;

    // Where the keys come from.
    enum class Reach {
        // Every key that reaches the area, as above.
        area,
        // Only what the owner's keyPressEvent hands to handle(): the area keeps the keys it
        // takes itself (its own page and arrow keys) and passes the others on to the owner.
        owner,
    };

    struct Actions {
        // Home and End; by default straight to the bar's minimum and maximum.
        std::function<void()> toTop;
        std::function<void()> toBottom;
        // F5; without it F5 is left alone.
        std::function<void()> refresh;
    };

    // Belongs to the area.
    explicit ScrollKeys(QAbstractScrollArea* area, Actions actions = {}, Reach reach = Reach::area);
    ~ScrollKeys() override;

    // Acts on the key and answers true when it is one of the keys above.
    bool handle(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* m_area;
    Actions m_actions;
};
