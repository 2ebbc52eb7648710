#pragma once

#include "router/auth_navigation_guard.h"
#include "widgets/common/app_dialog.h"

class QLabel;
class QPushButton;

// Asks whether to open the login page: accepted for the confirm button, rejected for the
// cancel button, a click outside or Esc.
class LoginRequiredDialog final : public AppDialog {
    Q_OBJECT

public:
    LoginRequiredDialog(const AuthGuardPolicy& policy, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();

    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};
