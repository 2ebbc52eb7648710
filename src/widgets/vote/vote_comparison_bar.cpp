/*
 * Paints the outcome of a two-option poll in a single pass, without child widgets. setSides stores
 * both options and the choice flags, then asks for a new layout and a repaint. heightForWidth and
 * paintEvent go down the same stack of rows with the same fonts and gaps, so a row changed in one
 * has to be changed in the other, or the content no longer fits the height.
 */
#include "widgets/vote/vote_comparison_bar.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/vote/vote_style.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadding = 14;
constexpr int kSectionGap = 10;
constexpr int kBarHeight = 12;
constexpr int kSegmentGap = 2;
constexpr int kLegendGap = 12;
constexpr int kDotSize = 8;
constexpr double kRadius = 12;
constexpr double kBarOpacity = 0.88;

const QString kMyChoice = QStringLiteral("我的选择");

QFont withWeight(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

QString votesText(qint64 votes)
{
    return QString::number(votes) + QStringLiteral("票");
}

} // namespace

// Built anew for each measurement and each paint, so a changed theme leaves no stale copy behind.
struct VoteComparisonBar::Fonts {
    QFont heading;
    QFont score;
    QFont chosenScore;
    QFont small;
    QFont legend;
    QFont myChoice;
};

VoteComparisonBar::VoteComparisonBar(const VoteOption& left, const VoteOption& right,
                                     bool leftChosen, bool rightChosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vote-comparison-bar"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setSides(left, right, leftChosen, rightChosen);
}

void VoteComparisonBar::setSides(const VoteOption& left, const VoteOption& right, bool leftChosen,
                                 bool rightChosen)
{
    m_left = left;
    m_right = right;
    m_leftChosen = leftChosen;
    m_rightChosen = rightChosen;
    // A choice adds a row to the legend, so new sides can change the height as well as the
    // picture.
    updateGeometry();
    update();
}

VoteComparisonBar::Fonts VoteComparisonBar::fonts() const
{
    Fonts f;
    f.heading = withWeight(PelorandThemeContext::font(this, TextRole::titleSmall), QFont::Bold);
    const QFont score = PelorandThemeContext::font(this, TextRole::headlineSmall);
    f.score = withWeight(score, QFont::DemiBold);
    f.chosenScore = withWeight(score, QFont::ExtraBold);
    f.small = PelorandThemeContext::font(this, TextRole::bodySmall);
    f.legend = withWeight(PelorandThemeContext::font(this, TextRole::bodyMedium), QFont::DemiBold);
    f.myChoice = withWeight(PelorandThemeContext::font(this, TextRole::labelSmall), QFont::Bold);
    return f;
}

// The width is ignored because long option texts are elided, not wrapped. The fixed parts are 28
// of padding, three gaps of 10 and the bar's 12, in all 70; the rest is the line heights of the
// fonts.
int VoteComparisonBar::heightForWidth(int) const
{
    const Fonts f = fonts();
    const int heading = QFontMetrics(f.heading).height();
    // The chosen score's font sets the row height even when neither side is chosen, and paintEvent
    // does the same.
    const int scores = QFontMetrics(f.chosenScore).height() + QFontMetrics(f.small).height();
    int legend = QFontMetrics(f.legend).height() + QFontMetrics(f.small).height();
    // The two legends stand side by side, so one extra row is enough whether one side is chosen or
    // both.
    if (m_leftChosen || m_rightChosen) {
        legend += 2 + QFontMetrics(f.myChoice).height();
    }
    return 2 * kPadding + heading + kSectionGap + scores + kSectionGap + kBarHeight + kSectionGap +
           legend;
}

QSize VoteComparisonBar::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QSize VoteComparisonBar::minimumSizeHint() const
{
    return {160, heightForWidth(160)};
}

void VoteComparisonBar::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    const Fonts f = fonts();
    const QColor leftColor =
        m_leftChosen ? s.primary : voteStyle::toneColor(this, voteStyle::Tone::leading);
    const QColor rightColor =
        m_rightChosen ? s.primary : voteStyle::toneColor(this, voteStyle::Tone::trailing);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.surfaceContainerHigh);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    const double left = kPadding;
    const double inner = std::max(0, width() - 2 * kPadding);
    // The top of the next row; each section adds its own height and gap once it is drawn.
    double y = kPadding;

    const int headingHeight = QFontMetrics(f.heading).height();
    painter.setFont(f.heading);
    painter.setPen(s.onSurface);
    painter.drawText(QRectF(left, y, inner, headingHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("投票结果"));
    y += headingHeight + kSectionGap;

    // The two scores, the left one at the start and the right one at the end.
    const int scoreHeight = QFontMetrics(f.chosenScore).height();
    const int smallHeight = QFontMetrics(f.small).height();
    // It reads y by reference, so both calls must come before y moves on. Both sides draw in the
    // same full-width rectangle, and only the alignment keeps them apart.
    const auto drawScore = [&](const VoteOption& option, bool chosen, const QColor& color,
                               Qt::Alignment align) {
        painter.setPen(color);
        painter.setFont(chosen ? f.chosenScore : f.score);
        painter.drawText(QRectF(left, y, inner, scoreHeight), align | Qt::AlignVCenter,
                         voteStyle::percentText(option.ratio));
        painter.setFont(f.small);
        painter.drawText(QRectF(left, y + scoreHeight, inner, smallHeight),
                         align | Qt::AlignVCenter, votesText(option.optionVoteCount));
    };
    drawScore(m_left, m_leftChosen, leftColor, Qt::AlignLeft);
    drawScore(m_right, m_rightChosen, rightColor, Qt::AlignRight);
    y += scoreHeight + smallHeight + kSectionGap;

    // The bar, its ends fully rounded.
    const QRectF bar(left, y, inner, kBarHeight);
    // Clipping rounds the outer ends of the bar while the two edges at the split stay straight.
    // The save and restore around it keep the clip from cutting off the legends below.
    QPainterPath clip;
    clip.addRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
    painter.save();
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    // With 30 against 10 votes the share is 0.75. In a widget 360 wide the bar is 332 long, so the
    // split lies 249 in: the left part covers 0 to 248 and the right part 250 to 332.
    const double split = bar.left() + bar.width() * leftShare();
    painter.setBrush(voteStyle::withOpacity(leftColor, kBarOpacity));
    // Half of the gap is taken from each side. With 0 against 999 votes the left share is 1 /
    // 1000, or 0.33 of 332, which is less than that half, so the width is held at 0 and no left
    // part is drawn.
    painter.drawRect(QRectF(bar.left(), bar.top(),
                            std::max(0.0, split - bar.left() - kSegmentGap / 2.0), bar.height()));
    painter.setBrush(voteStyle::withOpacity(rightColor, kBarOpacity));
    const double rightStart = split + kSegmentGap / 2.0;
    painter.drawRect(
        QRectF(rightStart, bar.top(), std::max(0.0, bar.right() - rightStart), bar.height()));
    painter.restore();
    y += kBarHeight + kSectionGap;

    // The legends, side by side.
    const double half = std::max(0.0, (inner - kLegendGap) / 2);
    const int legendHeight = QFontMetrics(f.legend).height();
    // Draws one legend inside a column that starts at x and is half wide: dot and option text,
    // then votes and percentage, then the choice mark if there is one.
    const auto drawLegend = [&](const VoteOption& option, bool chosen, const QColor& color,
                                double x, bool alignEnd) {
        const QFontMetrics legendMetrics(f.legend);
        // The dot and a space of 6 come off the column. At a widget width of 360 each column is
        // (332 - 12) / 2 = 160 wide, which leaves 146 for the text.
        const double textWidth = std::max(0.0, half - kDotSize - 6);
        const QString content =
            legendMetrics.elidedText(option.content, Qt::ElideRight, int(textWidth));
        const double contentWidth = legendMetrics.horizontalAdvance(content);
        // The end-aligned row is placed by the width of the elided text so that it finishes at the
        // column's edge. For the right column at x = 186, a text of 50 puts the dot at 186 + 160 -
        // 50 - 8 - 6 = 282 and ends the text at 346, the widget's right padding.
        const double rowStart = alignEnd ? x + half - contentWidth - kDotSize - 6 : x;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(
            QRectF(rowStart, y + (legendHeight - kDotSize) / 2.0, kDotSize, kDotSize));
        painter.setFont(f.legend);
        painter.setPen(s.onSurface);
        painter.drawText(QRectF(rowStart + kDotSize + 6, y, contentWidth + 1, legendHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, content);
        const Qt::Alignment align = alignEnd ? Qt::AlignRight : Qt::AlignLeft;
        painter.setFont(f.small);
        painter.setPen(s.onSurfaceVariant);
        const QString line = QString::number(option.optionVoteCount) + QStringLiteral("票 · ") +
                             voteStyle::percentText(option.ratio);
        painter.drawText(QRectF(x, y + legendHeight, half, smallHeight), align | Qt::AlignVCenter,
                         QFontMetrics(f.small).elidedText(line, Qt::ElideRight, int(half)));
        // heightForWidth reserves this row with the same offset of 2. With one side chosen, the
        // space under the other side stays empty.
        if (chosen) {
            painter.setFont(f.myChoice);
            painter.setPen(s.primary);
            painter.drawText(QRectF(x, y + legendHeight + smallHeight + 2, half,
                                    QFontMetrics(f.myChoice).height()),
                             align | Qt::AlignVCenter, kMyChoice);
        }
    };
    drawLegend(m_left, m_leftChosen, leftColor, left, false);
    drawLegend(m_right, m_rightChosen, rightColor, left + half + kLegendGap, true);
}

void VoteComparisonBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The row heights come from the fonts, so the layout has to ask for the height again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        updateGeometry();
    }
}
