/*
 * Starts a folder lookup during construction and shows its result in place of the placeholder
 * subtitle. The task goes to detach with a callback that writes the path into the inner tile, and
 * subtitle() reads back what that tile shows at the moment.
 */
#include "widgets/settings/jump_log_directory_tile.h"

#include "utils/detach.h"
#include "widgets/settings/settings_icons.h"

#include <QLabel>
#include <QVBoxLayout>

JumpLogDirectoryTile::JumpLogDirectoryTile(Resolver resolve, QWidget* parent)
    : QWidget(parent)
    , m_tile(new SettingsActionTile(SettingsActionTile::icon(settingsIcons::folderOutline),
                                    QStringLiteral("跳转日志保存目录"),
                                    QStringLiteral("正在解析保存目录...")))
{
    setObjectName(QStringLiteral("advanced-settings-jump-log-directory"));
    m_tile->setFocusPolicy(Qt::NoFocus);
    m_tile->subtitleLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The tile makes its labels transparent to the mouse, which would keep selection from working.
    m_tile->subtitleLabel()->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tile);
    detach(resolve(), this, QStringLiteral("resolve the jump log folder"),
           [this](const QString& path) { m_tile->setSubtitle(path); });
}

QString JumpLogDirectoryTile::subtitle() const
{
    return m_tile->subtitle();
}
