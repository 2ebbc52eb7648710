/*
 * Switches a state panel between a busy view while a thread is restored and an error view with a
 * retry button.
 */
#include "pages/composer/edit_restore_state_panel.h"

#include "utils/text_rules.h"
#include "widgets/common/clamped_label.h"

#include <QPushButton>

EditRestoreStatePanel::EditRestoreStatePanel(QWidget* parent)
    : StatePanel(parent)
{
    setObjectName(QStringLiteral("create_thread_restore_panel"));
    titleLabel()->setObjectName(QStringLiteral("create_thread_restore_message"));
}

void EditRestoreStatePanel::setState(bool restoring, const std::optional<QString>& errorMessage)
{
    if (restoring) {
        setBusy(true);
        setTitle(QStringLiteral("正在恢复原帖内容…"));
        // An empty action takes away the retry button left by an earlier failure.
        setAction(QString());
        return;
    }
    setBusy(false);
    setIcon({appIcons::alertCircleOutline, &ColorScheme::error});
    const QString message = errorMessage ? text::trimmed(*errorMessage) : QString();
    // Trimming only decides whether there is anything to show: a missing or blank message gives
    // the fallback, any other is shown as it came.
    setTitle(message.isEmpty() ? QStringLiteral("原帖恢复失败，请稍后重试。") : *errorMessage);
    setAction(QStringLiteral("重试恢复"), appIcons::refresh, ButtonVariant::filled);
    actionButton()->setObjectName(QStringLiteral("create_thread_restore_retry_button"));
}
