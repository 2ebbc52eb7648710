/*
 * Shows sample texts at the font scales being chosen. setInput compares the new values with the
 * stored ones and, on a change, stores them, renames the card, relabels the chips and puts a theme
 * on the card itself. restyle then reads fonts and colours back through the card's own context, so
 * the theme has to be in place before it runs. The constructor also hands restyle to followTheme.
 * paintEvent draws just the rounded background; the labels lie on it as child widgets.
 */
#include "widgets/settings/text_preview_card.h"

#include "theme/app_palette.h"
#include "theme/app_theme.h"
#include "theme/pelorand_theme_context.h"
#include "viewModels/settings/settings_slider_rules.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kRadius = 20;
const QString kChipLabels[3] = {QStringLiteral("正文"), QStringLiteral("标题"),
                                QStringLiteral("辅助")};
// Shares its index order (content, title, meta) with kChipLabels and the scale arrays in setInput;
// reorder them together or a chip shows another scale's value.
const QString kChipKeys[3] = {QStringLiteral("content"), QStringLiteral("title"),
                              QStringLiteral("meta")};

// Keeps trailing zeros, so 1 gives "1.00" and keys have a steady form.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

TextPreviewCard::TextPreviewCard(QWidget* parent)
    : QWidget(parent)
    , m_tag(new QLabel(QStringLiteral("字号设置预览")))
    , m_title(new QLabel(QStringLiteral("这是一条标题示例")))
    , m_body(new QLabel(QStringLiteral("这是正文示例，用来判断当前阅读密度是否舒服，也能直接观察正"
                                       "文字号是否跟随上方设置实时变化。")))
    , m_meta(new QLabel(QStringLiteral("辅助信息 · 2 分钟前 · 来自设置预览")))
{
    m_tag->setObjectName(QStringLiteral("settings-preview-tag"));
    m_title->setObjectName(QStringLiteral("settings-preview-title"));
    m_body->setObjectName(QStringLiteral("settings-preview-body"));
    m_meta->setObjectName(QStringLiteral("settings-preview-meta"));
    // The labels are created without a parent; they become children of the card when their layout
    // joins this one.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(m_tag);
    // Takes the spare width, so the tag's filled background ends at its text instead of spanning
    // the row.
    tagRow->addStretch(1);
    column->addLayout(tagRow);
    for (QLabel* label : {m_tag, m_title, m_body, m_meta}) {
        label->setTextFormat(Qt::PlainText);
    }
    m_body->setWordWrap(true);
    m_title->setWordWrap(true);
    m_tag->setContentsMargins(8, 2, 8, 2);
    // Fills with the palette's Window colour, which restyle sets.
    m_tag->setAutoFillBackground(true);
    column->addWidget(m_title);
    column->addWidget(m_body);
    column->addWidget(m_meta);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // m_chips has no initialiser, so this loop has to fill it before restyle can walk the array.
    for (int i = 0; i < 3; ++i) {
        m_chips[i] = new QLabel;
        m_chips[i]->setObjectName(QStringLiteral("settings-preview-chip-") + kChipKeys[i]);
        m_chips[i]->setTextFormat(Qt::PlainText);
        m_chips[i]->setContentsMargins(10, 4, 10, 4);
        m_chips[i]->setAutoFillBackground(true);
        chips->addWidget(m_chips[i]);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    followTheme(this, [this] { restyle(); });
}

// For example, scales 1, 1.1 and 0.9 give "1.00-1.10-0.90".
QString TextPreviewCard::viewKey(double content, double title, double meta)
{
    return twoDecimals(content) + QLatin1Char('-') + twoDecimals(title) + QLatin1Char('-') +
           twoDecimals(meta);
}

void TextPreviewCard::setInput(const AppThemeInput& input, Brightness brightness)
{
    const double scales[3] = {input.contentFontScale, input.titleFontScale, input.metaFontScale};
    const quint32 seed = input.seedColor.rgba();
    // m_hasInput lets the first call through even when its values equal the members' defaults, so
    // the card gets its theme in any case.
    if (m_hasInput && brightness == m_brightness && seed == m_seed &&
        std::equal(scales, scales + 3, m_scales)) {
        return;
    }
    m_hasInput = true;
    m_brightness = brightness;
    m_seed = seed;
    std::copy(scales, scales + 3, m_scales);
    // The name changes with each accepted input, so a lookup by an earlier key no longer finds the
    // card.
    setObjectName(viewKey(scales[0], scales[1], scales[2]));
    for (int i = 0; i < 3; ++i) {
        m_chips[i]->setText(kChipLabels[i] + QLatin1Char(' ') +
                            settingsSliders::formatScale(scales[i]));
    }
    // Only this card takes the theme: the application's theme is the settings view model's.
    PelorandThemeContext::setTheme(
        this, std::make_shared<const AppTheme>(buildAppTheme(input, brightness)));
    restyle();
}

void TextPreviewCard::restyle()
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    m_tag->setFont(PelorandThemeContext::font(this, TextRole::labelSmall));
    setTextColor(m_tag, s.onPrimaryContainer);
    // Starts from the label's own palette, so that its other roles survive when Window is
    // replaced.
    QPalette tagPalette = m_tag->palette();
    tagPalette.setColor(QPalette::Window, s.primaryContainer);
    m_tag->setPalette(tagPalette);
    m_title->setFont(PelorandThemeContext::font(this, TextRole::titleMedium));
    setTextColor(m_title, s.onSurface);
    m_body->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_body, s.onSurface);
    m_meta->setFont(PelorandThemeContext::font(this, TextRole::labelSmall));
    setTextColor(m_meta, s.onSurfaceVariant);
    for (QLabel* chip : m_chips) {
        chip->setFont(PelorandThemeContext::font(this, TextRole::labelMedium));
        setTextColor(chip, s.onSecondaryContainer);
        QPalette palette = chip->palette();
        palette.setColor(QPalette::Window, s.secondaryContainer);
        chip->setPalette(palette);
    }
    // The background takes its colours from the scheme at paint time, so the card itself needs a
    // repaint besides its labels.
    update();
}

void TextPreviewCard::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(s.outlineVariant, 1));
    painter.setBrush(s.surfaceContainerLow);
    // A 1 px pen is centred on the path. Moved in by half a pixel, the border of a 300 wide card
    // covers 0 to 1 and 299 to 300, so it is neither clipped nor blurred.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}
