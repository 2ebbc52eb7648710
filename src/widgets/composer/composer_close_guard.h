#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// Stands between a composer and whatever closes it (Esc, the close or back button, a drag):
// nothing written is lost without the user's word. When the composer holds something that
// would be lost, closing first asks "放弃未发送的内容？" ("放弃" closes, "继续编辑" keeps it
// open); when it holds nothing, it closes at once. One question at a time: a close asked for
// while the question is open does nothing.
//
// The dialog's object names start with "composer-discard" (ConfirmDialog's).
class ComposerCloseGuard final : public QObject {
    Q_OBJECT

public:
    static inline const QString question = QStringLiteral("放弃未发送的内容？");
    static inline const QString discardLabel = QStringLiteral("放弃");
    static inline const QString keepLabel = QStringLiteral("继续编辑");

    // hasUnsent tells whether closing now would lose writing; close closes for good; kept runs
    // when the user chose to go on writing (a sheet pulled down springs back).
    ComposerCloseGuard(QWidget* owner, std::function<bool()> hasUnsent, std::function<void()> close,
                       std::function<void()> kept = {});

    // Closes, or asks first.
    void requestClose();
    bool isAsking() const { return m_asking; }

private:
    QCoro::Task<> askThenClose();

    QPointer<QWidget> m_owner;
    std::function<bool()> m_hasUnsent;
    std::function<void()> m_close;
    std::function<void()> m_kept;
    bool m_asking = false;
};
