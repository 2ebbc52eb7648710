/*
 * Stacks a broken-image icon over a word-wrapped label between two equal stretches, which keep the
 * pair in the middle of whatever height the widget gets. The icon picks its colour from the scheme
 * through its own callback, while applyStyle gives the label its font and colour and is registered
 * with followTheme as the last step of construction.
 */
#include "widgets/composer/cards/composer_image_fallback.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/theme_hook.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kFallbackSpace = 20;
constexpr int kFallbackIconSize = 32;
constexpr int kFallbackGap = 10;

} // namespace

ComposerImageFallback::ComposerImageFallback(const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("composer-image-fallback"));
    auto* icon = new GlyphIcon(
        appIcons::imageBrokenVariant, kFallbackIconSize,
        [](const ColorScheme& scheme) { return scheme.onSurfaceVariant; }, this);
    m_label->setObjectName(QStringLiteral("composer-image-fallback-label"));
    // QLabel would otherwise guess the format from the text, and a label that looks like markup
    // would be rendered as rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setText(label);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFallbackSpace, kFallbackSpace, kFallbackSpace, kFallbackSpace);
    layout->setSpacing(kFallbackGap);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_label);
    layout->addStretch(1);
    followTheme(this, [this] { applyStyle(); });
}

void ComposerImageFallback::setLabel(const QString& label)
{
    m_label->setText(label);
}

QString ComposerImageFallback::label() const
{
    return m_label->text();
}

void ComposerImageFallback::applyStyle()
{
    m_label->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_label, PelorandThemeContext::colorScheme(this).onSurfaceVariant);
}
