/*
 * Runs opening, unpinning and pinning of one stored shortcut as detached coroutines. Each entry
 * point starts its run function, which waits for the store to load, acts on the shortcut and
 * reports through a signal. Opening and unpinning share loadedShortcut(), which also says when
 * nothing is pinned. Pinning has its own path with the busy flag m_pinBusy, set before the
 * coroutine starts and cleared on each way out. After every wait the pointers are checked again,
 * since the view model or store may be gone by then.
 */
#include "viewModels/list/pinned_thread_shortcuts_view_model.h"

#include "userdata/pinned_thread_shortcut_store.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "utils/single_line_text.h"
#include "utils/text_rules.h"
#include "utils/user_facing_exception.h"

#include <QDebug>

namespace {

// Longest thread title quoted in the replace question.
constexpr qsizetype kQuotedTitleLength = 60;

} // namespace

PinnedThreadShortcutsViewModel::PinnedThreadShortcutsViewModel(AppContext& context, QObject* parent)
    : ChangeNotifier(parent)
    , m_store(context.tryRead<PinnedThreadShortcutStore>())
{
    // The store is optional. Without it m_store stays null, and the methods below test for that
    // before using it.
    if (m_store) {
        connect(m_store, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
        detach(m_store->ensureInitialized(), this, QStringLiteral("load the pinned thread"));
    }
}

PinnedThreadShortcutsViewModel::~PinnedThreadShortcutsViewModel() = default;

std::optional<PinnedThreadShortcut> PinnedThreadShortcutsViewModel::currentShortcut() const
{
    return m_store ? m_store->currentShortcut() : std::nullopt;
}

bool PinnedThreadShortcutsViewModel::isPinned(const QString& tid) const
{
    return m_store && m_store->isPinned(tid);
}

void PinnedThreadShortcutsViewModel::say(const QString& message)
{
    Q_EMIT messageRequested(message);
}

QCoro::Task<std::optional<PinnedThreadShortcut>> PinnedThreadShortcutsViewModel::loadedShortcut()
{
    // The coroutine can resume after this object is destroyed. The QPointer lives in the
    // coroutine's own frame and turns null then, so it can be tested where a member could not.
    QPointer<PinnedThreadShortcutsViewModel> self(this);
    if (QPointer<PinnedThreadShortcutStore> store = m_store) {
        auto loading = store->ensureInitialized();
        co_await std::move(loading);
    }
    if (!self) {
        co_return std::nullopt;
    }
    // Read only after the wait: before the store has loaded it would give none, and the user would
    // be told that nothing is pinned.
    std::optional<PinnedThreadShortcut> shortcut = currentShortcut();
    if (!shortcut) {
        say(noShortcutMessage);
    }
    co_return shortcut;
}

void PinnedThreadShortcutsViewModel::openCurrent()
{
    detach(runOpenCurrent(), this, QStringLiteral("open the pinned thread"));
}

QCoro::Task<> PinnedThreadShortcutsViewModel::runOpenCurrent()
{
    QPointer<PinnedThreadShortcutsViewModel> self(this);
    auto loading = loadedShortcut();
    const std::optional<PinnedThreadShortcut> shortcut = co_await std::move(loading);
    // Nothing is said for a missing shortcut, because loadedShortcut() has already done so.
    if (self && shortcut) {
        Q_EMIT openThreadRequested(shortcut->tid);
    }
}

void PinnedThreadShortcutsViewModel::unpinCurrent(Confirmation confirm)
{
    detach(runUnpinCurrent(std::move(confirm)), this, QStringLiteral("remove the pinned thread"));
}

QCoro::Task<> PinnedThreadShortcutsViewModel::runUnpinCurrent(Confirmation confirm)
{
    QPointer<PinnedThreadShortcutsViewModel> self(this);
    auto loading = loadedShortcut();
    const std::optional<PinnedThreadShortcut> shortcut = co_await std::move(loading);
    // An empty Confirmation counts as a refusal here; calling an empty std::function would throw.
    if (!self || !shortcut || !confirm) {
        co_return;
    }
    auto asking = confirm({QStringLiteral("取消固定贴"),
                           QStringLiteral("是否取消固定当前主贴“") +
                               text::isolatedSingleLine(shortcut->title) + QStringLiteral("”？"),
                           QStringLiteral("取消"), QStringLiteral("确认")});
    const bool confirmed = co_await std::move(asking);
    // The question can stay open for long, so the view model and the store are both checked again
    // before the write.
    if (!self || !confirmed || !m_store) {
        co_return;
    }
    // The tid comes from the copy the question quoted, not from whatever is pinned by now.
    auto removing = m_store->remove(shortcut->tid);
    co_await std::move(removing);
    if (self) {
        say(QStringLiteral("已取消固定主贴"));
    }
}

void PinnedThreadShortcutsViewModel::togglePin(const QString& tid, const QString& title,
                                               Confirmation confirmReplace)
{
    if (m_pinBusy || !m_store) {
        return;
    }
    // Set before the coroutine starts, since it may suspend at once. A second press during the
    // load, the question or the write then returns above.
    m_pinBusy = true;
    detach(runTogglePin(tid, title, std::move(confirmReplace)), this,
           QStringLiteral("pin a thread"));
}

// The strings are taken by value because the run outlives the call to togglePin, whose references
// may be gone after the first wait.
QCoro::Task<> PinnedThreadShortcutsViewModel::runTogglePin(QString tid, QString title,
                                                           Confirmation confirmReplace)
{
    QPointer<PinnedThreadShortcutsViewModel> self(this);
    QPointer<PinnedThreadShortcutStore> store = m_store;
    // Must be called on each way out, including any new early return; otherwise the flag stays set
    // and togglePin ignores every later press.
    const auto finish = [self] {
        if (self) {
            self->m_pinBusy = false;
        }
    };
    try {
        auto loading = store->ensureInitialized();
        co_await std::move(loading);
        if (!self || !store) {
            finish();
            co_return;
        }
        // Trimmed before the comparison, so that " 123 " matches a pinned "123" and unpins it
        // instead of asking to replace it.
        tid = text::trimmed(tid);
        title = text::trimmed(title);
        const std::optional<PinnedThreadShortcut> current = store->currentShortcut();
        if (current && current->tid == tid) {
            auto removing = store->remove(tid);
            co_await std::move(removing);
            if (self) {
                say(QStringLiteral("已取消固定"));
            }
            finish();
            co_return;
        }
        if (current) {
            // Stays false when no Confirmation was given, so another pinned thread is never
            // replaced without a yes.
            bool replace = false;
            if (confirmReplace) {
                auto asking = confirmReplace(
                    {QStringLiteral("替换固定贴"),
                     QStringLiteral("当前已固定“") +
                         text::singleLine(current->title, kQuotedTitleLength) +
                         QStringLiteral("”，是否替换为“") +
                         text::singleLine(title, kQuotedTitleLength) + QStringLiteral("”？"),
                     QStringLiteral("取消"), QStringLiteral("替换")});
                replace = co_await std::move(asking);
            }
            if (!replace || !self || !store) {
                finish();
                co_return;
            }
        }
        auto adding = store->add(PinnedThreadShortcut{tid, title});
        co_await std::move(adding);
        if (self) {
            // current is a copy from before the write, so it still tells a replacement from a
            // first pin.
            say(current ? QStringLiteral("已替换固定主贴") : QStringLiteral("已固定主贴"));
        }
    } catch (...) {
        // Failures of loading, asking, removing and adding all end here: the details go to the
        // log, the user gets one fixed sentence, and the run continues to finish() below.
        qWarning().noquote() << "Failed to pin a thread:"
                             << describeException(std::current_exception());
        if (self) {
            say(QStringLiteral("固定失败，请稍后重试。"));
        }
    }
    finish();
}
