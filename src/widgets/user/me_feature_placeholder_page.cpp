/*
 * Builds a static page once, in its constructor, from the title, icon, status and description it
 * is given. The contents go into a panel's column, the panel into a stretched row, and the row
 * into the body handed to the scaffold; nothing is updated afterwards.
 */
#include "widgets/user/me_feature_placeholder_page.h"

#include "widgets/common/clamped_label.h"
#include "widgets/common/rounded_glyph_box.h"
#include "widgets/user/me_feature_status_chip.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kPanelMaxWidth = 560;

} // namespace

MeFeaturePlaceholderPage::MeFeaturePlaceholderPage(const QString& title, appIcons::Glyph icon,
                                                   const QString& status,
                                                   const QString& description, QWidget* parent)
    : PageScaffold(Frame::appBar, title, parent)
{
    setObjectName(QStringLiteral("me-feature-placeholder-page"));
    setBackVisible(true);
    // The widgets here are made without a parent and get one from the layouts: the panel's
    // children on being added to its column, the panel itself when its row joins outer.
    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("me-feature-placeholder-panel"));
    panel->setMaximumWidth(kPanelMaxWidth);
    auto* column = new QVBoxLayout(panel);
    column->setSpacing(12);
    RoundedGlyphBox::Look look;
    look.boxSize = 56;
    look.radius = 16;
    look.iconSize = 28;
    look.fill = &ColorScheme::primaryContainer;
    look.ink = &ColorScheme::primary;
    column->addWidget(new RoundedGlyphBox(icon, title, look), 0, Qt::AlignHCenter);
    auto* chip = new MeFeatureStatusChip(status, false);
    chip->setObjectName(QStringLiteral("me-feature-placeholder-status"));
    column->addWidget(chip, 0, Qt::AlignHCenter);
    auto* heading = new ClampedLabel(TextRole::titleLarge, &ColorScheme::onSurface, 1);
    heading->setObjectName(QStringLiteral("me-feature-placeholder-title"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWeight(QFont::Bold);
    heading->setDisplayText(title);
    column->addWidget(heading);
    auto* text = new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 4);
    text->setObjectName(QStringLiteral("me-feature-placeholder-description"));
    text->setAlignment(Qt::AlignCenter);
    text->setDisplayText(description);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Below its maximum the panel takes 100 of 102 shares of the width. Once it has reached 560,
    // the two side stretches split the rest equally, which keeps it centred.
    row->addWidget(panel, 100);
    row->addStretch(1);
    // Spare height is split one to two, so 300 spare pixels put 100 above the panel and 200 below,
    // and it sits a little above the middle.
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);
    setBody(body);
}
