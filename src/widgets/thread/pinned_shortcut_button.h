#pragma once

#include "widgets/thread/top_bar_pill_button.h"

class QTimer;

// The top bar's pinned-thread button: "氵楼" in the primary container colours while a thread is
// pinned, "无固定贴" otherwise. A click says tapped; a long press or a right click says
// removeRequested.
class PinnedShortcutButton final : public TopBarPillButton {
    Q_OBJECT

public:
    static constexpr int longPressMs = 500;

    explicit PinnedShortcutButton(QWidget* parent = nullptr);

    void setHasShortcut(bool hasShortcut);

Q_SIGNALS:
    void tapped();
    void removeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer* m_longPress;
    bool m_longPressed = false;
};
