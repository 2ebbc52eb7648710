#pragma once

#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;

// A question with a cancel and an emphasised confirm button: accepted for confirm, rejected
// for cancel, a click outside or Esc.
class ConfirmDialog : public AppDialog {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString message;
        QString cancelLabel;
        QString confirmLabel;
    };

    // Object names: <name>-dialog, <name>-title, <name>-message, <name>-cancel-button,
    // <name>-confirm-button.
    ConfirmDialog(const Texts& texts, const QString& name, QWidget* parent = nullptr);

    // Opens the dialog over the context's window; true when confirmed.
    static QCoro::Task<bool> ask(QWidget* context, Texts texts, QString name);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    void applyStyle();

    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};
