/*
 * Builds a row of four buttons and a spinner and sets their look from a State handed over whole. A
 * click only sends a signal: the row keeps no copy of the state and changes nothing itself, so the
 * owner must answer with setState for the buttons to follow. Theme changes come in separately and
 * renew the icons.
 */
#include "widgets/composer/emotions/favorite_management_bar.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

QPushButton* makeManageButton(QWidget* parent, const QString& name, ButtonVariant variant)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("favorite-emotion-manage") + name);
    setButtonVariant(button, variant);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

FavoriteManagementBar::FavoriteManagementBar(QWidget* parent)
    : QWidget(parent)
    , m_manage(makeManageButton(this, QStringLiteral("-button"), ButtonVariant::text))
    , m_cancel(makeManageButton(this, QStringLiteral("-cancel-button"), ButtonVariant::text))
    , m_selectAll(makeManageButton(this, QStringLiteral("-select-all-button"), ButtonVariant::text))
    , m_delete(makeManageButton(this, QStringLiteral("-delete-button"), ButtonVariant::tonal))
    , m_spinner(new CircularSpinner(16, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The stretch comes first and takes the spare width, which pushes the buttons to the right.
    row->addStretch(1);
    row->addWidget(m_manage);
    row->addWidget(m_cancel);
    row->addWidget(m_selectAll);
    row->addWidget(m_spinner);
    row->addWidget(m_delete);
    m_manage->setText(QStringLiteral("管理"));
    m_cancel->setText(QStringLiteral("取消"));
    connect(m_manage, &QPushButton::clicked, this, &FavoriteManagementBar::startManagingRequested);
    connect(m_cancel, &QPushButton::clicked, this, &FavoriteManagementBar::cancelRequested);
    connect(m_selectAll, &QPushButton::clicked, this,
            &FavoriteManagementBar::toggleSelectAllRequested);
    connect(m_delete, &QPushButton::clicked, this, &FavoriteManagementBar::deleteRequested);
    followTheme(this, [this] {
        const ColorScheme colors = PelorandThemeContext::colorScheme(this);
        // An icon is made in a fixed colour, so another theme needs a new one.
        m_manage->setIcon(appIcons::icon(appIcons::pencil, colors.primary));
        m_delete->setIcon(appIcons::icon(appIcons::deleteIcon, colors.onSecondaryContainer));
    });
    // The default state shows the manage button alone, and disabled, until the owner says that
    // managing can start.
    setState({});
}

// Sets each property the state decides, whatever was shown before, so calls may come in any order
// and be repeated.
void FavoriteManagementBar::setState(const State& state)
{
    m_manage->setVisible(!state.managing);
    m_manage->setEnabled(state.canStartManaging);
    m_cancel->setVisible(state.managing);
    m_selectAll->setVisible(state.managing);
    m_delete->setVisible(state.managing);
    // Cancelling and changing the selection wait until a running deletion is over.
    m_cancel->setEnabled(!state.deleting);
    m_selectAll->setEnabled(!state.deleting);
    m_selectAll->setText(state.allSelected ? QStringLiteral("取消全选") : QStringLiteral("全选"));
    // With nothing selected the button stays in place, disabled, and reads 删除（0）; with 3 selected
    // it is enabled unless a deletion runs.
    m_delete->setEnabled(!state.deleting && state.selectedCount > 0);
    m_delete->setText(QStringLiteral("删除（%1）").arg(state.selectedCount));
    // While deleting, a small spinner stands in for the delete icon.
    const ColorScheme colors = PelorandThemeContext::colorScheme(this);
    m_delete->setIcon(state.deleting
                          ? QIcon()
                          : appIcons::icon(appIcons::deleteIcon, colors.onSecondaryContainer));
    // Needs both flags, since the delete button it belongs to is hidden outside managing.
    m_spinner->setVisible(state.managing && state.deleting);
}
