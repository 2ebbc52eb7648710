/*
 * Stateless helpers that turn poll values into what is painted: a ratio into percentage text, a
 * side into its theme colour, and colours into blends or fainter versions.
 */
#include "widgets/vote/vote_style.h"

#include "theme/pelorand_theme_context.h"

#include <cmath>

namespace voteStyle {

QString percentText(double ratio)
{
    const double percent = ratio * 100.0;
    // A share of 0/0 is NaN, and casting a non-finite double to qint64 is undefined.
    if (!std::isfinite(percent)) {
        return QStringLiteral("0%");
    }
    return QString::number(static_cast<qint64>(std::floor(percent + 0.5))) + QLatin1Char('%');
}

QColor toneColor(const QWidget* widget, Tone tone)
{
    const PelorandSemanticColors colors = PelorandThemeContext::semanticColors(widget);
    return tone == Tone::leading ? colors.voteLeadingTone : colors.voteTrailingTone;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    const auto lerp = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

QColor withOpacity(QColor color, double opacity)
{
    // An alpha of 0.5 at opacity 0.4 becomes 0.2.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

} // namespace voteStyle
