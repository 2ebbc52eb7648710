#pragma once

#include "widgets/common/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

// A question with a cancel and an emphasised confirm button: accepted for confirm, rejected
// for cancel, a click outside or Esc. An empty message leaves the title alone over the buttons.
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

    // The confirmation a view model asks through: each question (a record with a title, message,
    // cancelLabel and confirmLabel) opens the dialog over the context's window while the context
    // lives; false once it has gone.
    template <typename Question>
    static std::function<QCoro::Task<bool>(Question)> asker(QWidget* context, QString name);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    void applyStyle();

    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

template <typename Question>
std::function<QCoro::Task<bool>(Question)> ConfirmDialog::asker(QWidget* context, QString name)
{
    return [guard = QPointer<QWidget>(context),
            name = std::move(name)](Question question) -> QCoro::Task<bool> {
        // The function object, and with it its captures, may go while the dialog is open; the
        // texts and the task are locals, as GCC destroys temporaries of a co_await expression
        // twice.
        const QPointer<QWidget> owner = guard;
        if (!owner) {
            co_return false;
        }
        Texts texts{question.title, question.message, question.cancelLabel, question.confirmLabel};
        QCoro::Task<bool> asking = ask(owner, std::move(texts), name);
        co_return co_await std::move(asking);
    };
}
