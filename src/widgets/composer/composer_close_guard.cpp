/*
 * Decides whether a request to close goes through at once or waits for an answer. With unsent
 * content it starts a coroutine that raises m_asking, awaits the dialog and then runs either the
 * close or the kept callback.
 */
#include "widgets/composer/composer_close_guard.h"

#include "utils/detach.h"
#include "widgets/common/confirm_dialog.h"

#include <QWidget>

ComposerCloseGuard::ComposerCloseGuard(QWidget* owner, std::function<bool()> hasUnsent,
                                       std::function<void()> close, std::function<void()> kept)
    : QObject(owner)
    , m_owner(owner)
    , m_hasUnsent(std::move(hasUnsent))
    , m_close(std::move(close))
    , m_kept(std::move(kept))
{}

void ComposerCloseGuard::requestClose()
{
    if (m_asking) {
        return;
    }
    if (!m_hasUnsent()) {
        m_close();
        return;
    }
    detach(askThenClose(), this, QStringLiteral("ask before closing a composer"));
}

QCoro::Task<> ComposerCloseGuard::askThenClose()
{
    const QPointer<ComposerCloseGuard> self(this);
    m_asking = true;
    auto asking = ConfirmDialog::ask(m_owner, {question, QString(), keepLabel, discardLabel},
                                     QStringLiteral("composer-discard"));
    const bool discard = co_await std::move(asking);
    // The guard can be destroyed while the dialog is open; members may be touched only after this
    // check.
    if (!self) {
        co_return;
    }
    // Lowered before the callbacks, because closing may destroy the guard.
    m_asking = false;
    if (discard) {
        m_close();
    } else if (m_kept) {
        m_kept();
    }
}
