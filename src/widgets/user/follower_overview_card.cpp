/*
 * Builds the head of the follower list and fills it from the view model. The constructor assembles
 * the widgets once; sync() then rewrites the heading, the line, the counts and the error row from
 * the model's present state. Nothing here listens to the model, so sync() has to be called after a
 * change for the card to follow. A retry tap only goes out as retryRequested; the card starts no
 * refresh itself.
 */
#include "widgets/user/follower_overview_card.h"

#include "theme/pelorand_theme_context.h"
#include "viewModels/user/message_follower_list_view_model.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/inline_state_row.h"
#include "widgets/common/outlined_card.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/rounded_glyph_box.h"
#include "widgets/user/user_page_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Makes a chip with a glyph but no text, since sync() writes the words and the count. It has no
// parent until its row joins the layout of m_card.
PillBadge* metricChip(appIcons::Glyph glyph, const QString& name)
{
    PillBadge::Look look;
    look.glyph = glyph;
    look.role = TextRole::labelMedium;
    look.paddingX = 10;
    look.paddingY = 4;
    auto* chip = new PillBadge(QString(), look);
    chip->setObjectName(name);
    return chip;
}

} // namespace

FollowerOverviewCard::FollowerOverviewCard(MessageFollowerListViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_card(new QWidget)
    , m_heading(new ClampedLabel(TextRole::titleMedium, &ColorScheme::onSurface, 2))
    , m_line(new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 3))
    , m_newChip(metricChip(userPageIcons::bellOutline, QStringLiteral("follower-metric-new")))
    , m_loadedChip(
          metricChip(appIcons::accountMultipleOutline, QStringLiteral("follower-metric-loaded")))
    , m_mutualChip(metricChip(userPageIcons::sync, QStringLiteral("follower-metric-mutual")))
    , m_error(new InlineStateRow(InlineStateRow::Alignment::leading))
{
    setObjectName(QStringLiteral("follower-overview"));
    m_card->setObjectName(QStringLiteral("follower-overview-card"));
    m_heading->setObjectName(QStringLiteral("follower-overview-heading"));
    m_heading->setWeight(QFont::Bold);
    m_line->setObjectName(QStringLiteral("follower-overview-line"));
    m_error->setObjectName(QStringLiteral("follower-inline-error"));

    RoundedGlyphBox::Look tile;
    tile.boxSize = 48;
    tile.radius = 14;
    tile.iconSize = 26;
    tile.fill = &ColorScheme::primaryContainer;
    tile.ink = &ColorScheme::onPrimaryContainer;
    auto* icon = new RoundedGlyphBox(userPageIcons::accountPlus, QStringLiteral("关注"), tile);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_heading);
    texts->addWidget(m_line);
    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(icon, 0, Qt::AlignTop);
    head->addLayout(texts, 1);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(m_newChip);
    chips->addWidget(m_loadedChip);
    chips->addWidget(m_mutualChip);
    chips->addStretch(1);
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(18, 16, 18, 16);
    cardColumn->setSpacing(12);
    cardColumn->addLayout(head);
    cardColumn->addLayout(chips);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(10);
    column->addWidget(m_card);
    column->addWidget(m_error);
    connect(m_error, &InlineStateRow::retryRequested, this, &FollowerOverviewCard::retryRequested);
    // Without this first pass the chips would have no text and the error row would not be hidden.
    sync();
}

void FollowerOverviewCard::sync()
{
    // With 3 new followers the heading reads "最近有 3 位用户关注了你" and the chip "新关注 3". With 0 the
    // heading drops the number, while the chip still shows "新关注 0".
    const qsizetype fresh = m_model.newFollowers().size();
    m_heading->setDisplayText(fresh == 0 ? QStringLiteral("最近关注你的用户")
                                         : QStringLiteral("最近有 ") + QString::number(fresh) +
                                               QStringLiteral(" 位用户关注了你"));
    m_line->setDisplayText(
        m_model.hasReachedEnd()
            ? QStringLiteral("当前已经展示到这次接口返回的最早关注记录了。")
            : QStringLiteral("优先展示最近提醒，继续下滑可加载更早的关注记录。"));
    m_newChip->setText(QStringLiteral("新关注 ") + QString::number(fresh));
    m_loadedChip->setText(QStringLiteral("已加载 ") + QString::number(m_model.itemCount()));
    m_mutualChip->setText(QStringLiteral("互关 ") + QString::number(m_model.mutualFollowCount()));
    if (m_model.errorMessage()) {
        m_error->showError(*m_model.errorMessage());
        m_error->show();
    } else {
        // Hiding the row also gives back its height and the 10 px spacing above it, as a box
        // layout skips hidden widgets.
        m_error->showIdle();
        m_error->hide();
    }
}

void FollowerOverviewCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The outline is painted on this widget, beneath m_card, because m_card is a plain QWidget
    // that draws nothing itself. Using its geometry keeps the error row outside the outline.
    paintOutlinedCard(painter, m_card->geometry(), PelorandThemeContext::colorScheme(this), 24);
}
