#pragma once

#include "widgets/common/state_panel.h"

#include <QString>

#include <optional>

// What the thread composer shows instead of its form while an edited thread is restored
// ("正在恢复原帖内容…" under a spinner), or when the restore failed: the error (or
// "原帖恢复失败，请稍后重试。") with the button "重试恢复", whose tap is actionTriggered.
//
// Object names: the panel "create_thread_restore_panel", the button
// "create_thread_restore_retry_button".
class EditRestoreStatePanel final : public StatePanel {
    Q_OBJECT

public:
    explicit EditRestoreStatePanel(QWidget* parent = nullptr);

    void setState(bool restoring, const std::optional<QString>& errorMessage);
};
