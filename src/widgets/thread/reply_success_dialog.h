#pragma once

#include "widgets/common/app_dialog.h"

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

// What the reader answered after a sent reply.
struct ReplySuccessDialogResult {
    // Jump to the last page and reload it.
    bool jump = false;
    // "不再显示" was ticked when jumping.
    bool dontAskAgain = false;

    bool operator==(const ReplySuccessDialogResult&) const = default;
};

// Asks after a sent reply whether to jump to the last page. Only its two buttons and Esc close
// it (Esc with no answer); a click beside it does not. "留在当前页" answers no jump whatever the
// box shows; "跳转并刷新" answers a jump with the box's state.
//
// Object names: the dialog "reply-success-dialog", the box "reply-success-auto-jump-checkbox",
// the buttons "reply-success-stay-button" and "reply-success-jump-button".
class ReplySuccessDialog final : public AppDialog {
    Q_OBJECT

public:
    explicit ReplySuccessDialog(QWidget* parent = nullptr);

    // Opens a dialog over the context's window without waiting; the caller awaits its end,
    // reads answer() and deletes it.
    static ReplySuccessDialog* openOver(QWidget* context);

    // Set by the button that closed the dialog; none when it was closed without an answer.
    const std::optional<ReplySuccessDialogResult>& answer() const { return m_answer; }

    QCheckBox* autoJumpBox() const { return m_box; }
    QPushButton* stayButton() const { return m_stay; }
    QPushButton* jumpButton() const { return m_jump; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyStyle();
    void answerWith(ReplySuccessDialogResult result);

    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QCheckBox* m_box = nullptr;
    QLabel* m_boxSubtitle = nullptr;
    QPushButton* m_stay = nullptr;
    QPushButton* m_jump = nullptr;
    std::optional<ReplySuccessDialogResult> m_answer;
};
