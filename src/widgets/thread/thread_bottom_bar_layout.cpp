/*
 * Does the bottom bar's arithmetic without touching a widget: it measures pills, works out the
 * width left for them and splits the actions into inline and overflow. The bar and the pills must
 * use the same font and constants, or the split would not match what is drawn.
 */
#include "widgets/thread/thread_bottom_bar_layout.h"

#include <QFontMetricsF>

#include <cmath>

namespace threadBottomBar {

QFont pillFont(const QFont& labelMedium)
{
    QFont font = labelMedium;
    font.setWeight(QFont::Bold);
    return font;
}

double measurePillWidth(const QFont& font, const QString& label)
{
    const double text = QFontMetricsF(font).horizontalAdvance(label);
    // The text is rounded up and given 2 of slack, so fractional glyph widths are not cut.
    return 2 * kPillPadding + kIconSize + kIconGap + std::ceil(text) + 2;
}

double measureRecommendWidth(const QFont& font, bool autoProbe)
{
    const double main = measurePillWidth(font, QStringLiteral("推荐"));
    return autoProbe ? main : main + kProbeButtonWidth;
}

double availableActionWidth(double rowWidth, double recommendWidth, double trailingReserve)
{
    const double available = rowWidth - recommendWidth - trailingReserve;
    // A negative or non-finite result becomes 0, which sends every action to the overflow.
    return std::isfinite(available) && available > 0 ? available : 0;
}

ThreadBottomBarActionLayout resolveActionLayout(const QList<ThreadBottomBarActionSpec>& actions,
                                                const QList<double>& pillWidths, double moreWidth,
                                                double availableWidth)
{
    ThreadBottomBarActionLayout layout;
    QList<ThreadBottomBarActionSpec> candidates;
    QList<double> widths;
    QList<ThreadBottomBarActionSpec> fixedOverflow;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions.at(i).overflowOnly) {
            fixedOverflow.append(actions.at(i));
        } else {
            candidates.append(actions.at(i));
            // A missing width counts as 0.
            widths.append(i < pillWidths.size() ? pillWidths.at(i) : 0);
        }
    }
    // Written as a negation so that NaN is caught too.
    if (!(availableWidth > 0)) {
        layout.overflowActions = candidates + fixedOverflow;
        return layout;
    }
    double used = 0;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const bool anyInline = !layout.inlineActions.isEmpty();
        const double gap = anyInline ? kPillGap : 0;
        const bool last = i == candidates.size() - 1;
        // Room for the "更多" button is held back unless this is the last candidate and nothing is
        // bound to the overflow. Taking a gap of 8, pills of 80 and a button of 60 in 240, the
        // second pill needs 168 + 68 = 236 and stays, while the third brings the pills alone to
        // 256 and overflows.
        const double reserve = last && fixedOverflow.isEmpty() ? 0 : moreWidth + gap;
        used += widths.at(i) + gap;
        if (reserve + used > availableWidth) {
            // The first action that does not fit takes all later ones with it, even narrower ones,
            // so the order is kept.
            layout.overflowActions = candidates.mid(i) + fixedOverflow;
            return layout;
        }
        layout.inlineActions.append(candidates.at(i));
    }
    layout.overflowActions = fixedOverflow;
    return layout;
}

} // namespace threadBottomBar
