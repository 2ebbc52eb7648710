#pragma once

#include "widgets/settings/settings_tiles.h"

#include <QCoro/QCoroTask>

#include <functional>

// The jump log's folder: "正在解析保存目录..." until the folder is known, then its path (or the
// failure line). It resolves once, when it is created; a new tile resolves anew. Object name
// "advanced-settings-jump-log-directory".
class JumpLogDirectoryTile final : public QWidget {
    Q_OBJECT

public:
    using Resolver = std::function<QCoro::Task<QString>()>;

    explicit JumpLogDirectoryTile(Resolver resolve, QWidget* parent = nullptr);

    QString subtitle() const;

private:
    SettingsActionTile* m_tile;
};
