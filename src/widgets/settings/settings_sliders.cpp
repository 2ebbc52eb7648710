/*
 * Builds labelled sliders that hold a fraction as a whole number of steps, because QSlider works
 * in integers. fractionPosition turns the bounds into positions, and the valueChanged handlers
 * divide back to show the scale. Both widgets share the slider setup, the header row and its
 * styling, and callers read or set the value through slider(), in positions.
 */
#include "widgets/settings/settings_sliders.h"

#include "theme/pelorand_theme_context.h"
#include "viewModels/settings/settings_slider_rules.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/scroll_safe_slider.h"
#include "widgets/common/theme_hook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {

using namespace settingsSliders;

QSlider* fractionSlider(double minimum, double maximum)
{
    auto* slider = new ScrollSafeSlider(Qt::Horizontal);
    slider->setRange(fractionPosition(minimum), fractionPosition(maximum));
    slider->setSingleStep(1);
    // The default page step of ten would cross the whole font scale range, 0.85 to 1.35 in steps
    // of 0.05, in one go.
    slider->setPageStep(1);
    slider->setTracking(true);
    return slider;
}

// The row and its labels have no parent yet; they get one when the caller adds the row to a layout
// installed on a widget.
QHBoxLayout* headerRow(appIcons::Glyph icon, QLabel* title, QLabel* value)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new GlyphIcon(icon, 20, [](const ColorScheme& s) { return s.primary; }));
    // The title takes the spare width, which holds the value at the right edge.
    row->addWidget(title, 1);
    row->addWidget(value);
    for (QLabel* label : {title, value}) {
        label->setTextFormat(Qt::PlainText);
    }
    return row;
}

void styleHeader(QWidget* owner, QLabel* title, QLabel* value)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(owner);
    title->setFont(PelorandThemeContext::font(owner, TextRole::titleSmall));
    setTextColor(title, scheme.onSurface);
    // Bold is set on a local copy of the role's font, so other users of that role keep their
    // weight.
    QFont bold = PelorandThemeContext::font(owner, TextRole::labelLarge);
    bold.setBold(true);
    value->setFont(bold);
    setTextColor(value, scheme.primary);
}

} // namespace

FontScaleSlider::FontScaleSlider(appIcons::Glyph icon, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_slider(fractionSlider(kFontScaleMinimum, kFontScaleMaximum))
    , m_value(new QLabel)
{
    auto* title = new QLabel(label);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(headerRow(icon, title, m_value));
    column->addWidget(m_slider);
    m_slider->setAccessibleName(label);
    const auto showValue = [this](int position) {
        // The cast makes this a floating-point division, so the fraction is kept. With steps of
        // 0.05 there are twenty positions to a unit, and position 21 shows as 1.05.
        m_value->setText(formatScale(double(position) / kFractionStepsPerUnit));
    };
    connect(m_slider, &QSlider::valueChanged, this, showValue);
    // valueChanged fires only on a change, so the first text must be set by hand. Setting the
    // range has already lifted the slider from 0 to its minimum, so the label starts at 0.85.
    showValue(m_slider->value());
    followTheme(this, [this, title] { styleHeader(this, title, m_value); });
}

ImageWidthFactorSlider::ImageWidthFactorSlider(appIcons::Glyph icon, const QString& title,
                                               const QString& description, double minimum,
                                               double maximum, QWidget* parent)
    : QWidget(parent)
    , m_slider(fractionSlider(minimum, maximum))
    , m_value(new QLabel)
    , m_divisions(fractionDivisions(minimum, maximum))
{
    auto* titleLabel = new QLabel(title);
    auto* descriptionLabel = new QLabel(description);
    descriptionLabel->setTextFormat(Qt::PlainText);
    descriptionLabel->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(headerRow(icon, titleLabel, m_value));
    column->addWidget(descriptionLabel);
    column->addWidget(m_slider);
    m_slider->setAccessibleName(title);
    // The slider clamps the value to its ends, and the label shows what the slider shows.
    const auto showValue = [this](int position) {
        m_value->setText(formatScale(double(position) / kFractionStepsPerUnit));
    };
    connect(m_slider, &QSlider::valueChanged, this, showValue);
    // As above, this fills the label before the first change, with the position left by setting
    // the range.
    showValue(m_slider->value());
    // The captured labels are children of this widget through its layout, so they live as long as
    // it does unless deleted separately.
    followTheme(this, [this, titleLabel, descriptionLabel] {
        styleHeader(this, titleLabel, m_value);
        descriptionLabel->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
        setTextColor(descriptionLabel, PelorandThemeContext::colorScheme(this).onSurfaceVariant);
    });
}
