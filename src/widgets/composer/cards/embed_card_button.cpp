/*
 * Builds the tool button of an embed card, with the key as its object name, and recolours its
 * glyph through the theme hook.
 */
#include "widgets/composer/cards/embed_card_button.h"

#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/theme_hook.h"

#include <QPointer>
#include <QToolButton>

namespace {

constexpr int kEmbedCardIconSize = 20;

} // namespace

QToolButton* makeEmbedCardButton(appIcons::Glyph glyph, const QString& tooltip, const QString& key,
                                 QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kEmbedCardIconSize, kEmbedCardIconSize));
    setButtonVariant(button, ButtonVariant::text);
    // The colour goes into the icon as it is made, so a new scheme needs a new icon, not just a
    // repaint.
    followTheme(button, [button, glyph] {
        button->setIcon(appIcons::icon(
            glyph, PelorandThemeContext::colorScheme(button).onSurfaceVariant, kEmbedCardIconSize));
    });
    return button;
}
