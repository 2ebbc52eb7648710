#include "models/app_settings_rules.h"

#include "utils/text_rules.h"

#include <cmath>

namespace appSettingsRules {

namespace {

constexpr double widthFactorStep = 0.05;

} // namespace

double FontScale::operator()(double value) const
{
    if (!std::isfinite(value)) {
        return 1.0;
    }
    return std::clamp(value, 0.85, 1.35);
}

double WidthFactor::operator()(double value) const
{
    if (!std::isfinite(value)) {
        value = low;
    }
    value = std::clamp(value, low, high);
    // std::round takes halves away from zero; the text round trip leaves exactly two decimals.
    const double stepped = std::round(value / widthFactorStep) * widthFactorStep;
    return QString::number(stepped, 'f', 2).toDouble();
}

std::optional<QString> TrimmedOrAbsent::operator()(const std::optional<QString>& value) const
{
    return text::trimOrAbsent(value);
}

} // namespace appSettingsRules
