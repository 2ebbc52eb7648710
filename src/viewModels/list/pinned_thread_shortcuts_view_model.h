#pragma once

#include "models/thread_list/pinned_thread_shortcut.h"
#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
class PinnedThreadShortcutStore;

// The reader's one pinned thread, as the home screen's top bar and the thread page's bottom bar
// show and change it: opening it, unpinning it, pinning a thread (in place of another after a
// question) with the sentence for each outcome. It follows the program's pinned thread shortcut
// store, loads it at once and announces its changes with changed(). Without a store nothing is
// pinned and pinning does nothing.
//
// A question the user must answer first goes to the Confirmation the caller hands in (a dialog
// of the view asking it); false or a dismissal changes nothing. Every step after a wait goes on
// only while this view model lives.
class PinnedThreadShortcutsViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    // The texts of a question with a cancel and a confirm button.
    struct Question {
        QString title;
        QString message;
        QString cancelLabel;
        QString confirmLabel;

        bool operator==(const Question&) const = default;
    };
    // Asks the question; true when the user confirmed.
    using Confirmation = std::function<QCoro::Task<bool>(Question question)>;

    static inline const QString noShortcutMessage = QStringLiteral("当前无固定贴");

    explicit PinnedThreadShortcutsViewModel(AppContext& context, QObject* parent = nullptr);
    ~PinnedThreadShortcutsViewModel() override;

    // From memory: none before the store has loaded.
    std::optional<PinnedThreadShortcut> currentShortcut() const;
    bool hasShortcut() const { return currentShortcut().has_value(); }
    bool isPinned(const QString& tid) const;
    // A pin or unpin from togglePin runs (or waits for its question).
    bool isPinBusy() const { return m_pinBusy; }

    // Once loaded: openThreadRequested with the pinned thread, or "当前无固定贴".
    void openCurrent();
    // Once loaded, asks "取消固定贴" about the pinned thread, then unpins it ("已取消固定主贴");
    // "当前无固定贴" without one.
    void unpinCurrent(Confirmation confirm);
    // Unpins the thread when it is the pinned one ("已取消固定"); otherwise pins it ("已固定主贴"),
    // after asking "替换固定贴" when another one is pinned ("已替换固定主贴"). Ignored while one
    // runs. A failed write says "固定失败，请稍后重试。".
    void togglePin(const QString& tid, const QString& title, Confirmation confirmReplace);

Q_SIGNALS:
    void messageRequested(const QString& message);
    void openThreadRequested(const QString& tid);

private:
    void say(const QString& message);
    // The shortcut once the store has loaded; without one, says so. None also when this view
    // model went meanwhile.
    QCoro::Task<std::optional<PinnedThreadShortcut>> loadedShortcut();
    QCoro::Task<> runOpenCurrent();
    QCoro::Task<> runUnpinCurrent(Confirmation confirm);
    QCoro::Task<> runTogglePin(QString tid, QString title, Confirmation confirmReplace);

    QPointer<PinnedThreadShortcutStore> m_store;
    bool m_pinBusy = false;
};
