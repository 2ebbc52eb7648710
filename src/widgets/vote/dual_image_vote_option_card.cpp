/*
 * Shows one vote option as a picture with its text on it, and below the picture a hint once the
 * selection limit applies. The card is layered: an image child at the bottom, an overlay child of
 * the same size above it, and the card itself, which paints only the hint. setState is where
 * choice and tappability enter; it animates m_selection between 0 and 1, and the overlay reads
 * that value for the badge and the border. Whatever changes the overlay's look has to call its
 * update(), and a replaced image has to end up beneath it.
 */
#include "widgets/vote/dual_image_vote_option_card.h"

#include "theme/app_icons.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/vote/vote_image.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double kRadius = 16;
constexpr int kTextPadding = 12;
constexpr int kBadgeSize = 26;
constexpr int kBadgeInset = 10;
constexpr int kHintGap = 6;
constexpr int kMaxContentLines = 2;

const QString kLimitHint = QStringLiteral("已达到选择上限");

// Used both for breaking the text into lines and for drawing them, so that the measured lines fit.
QFont contentFont(const QWidget* widget)
{
    QFont font = PelorandThemeContext::font(widget, TextRole::titleSmall);
    font.setWeight(QFont::Bold);
    return font;
}

// Used both for the height the hint takes and for drawing it; the two must agree or the hint would
// be cut.
QFont hintFont(const QWidget* widget)
{
    return PelorandThemeContext::font(widget, TextRole::labelSmall);
}

} // namespace

// Draws over the picture: the shade, the option text, the check badge and the border.
class DualImageVoteOptionCard::Overlay final : public QWidget {
public:
    explicit Overlay(DualImageVoteOptionCard* card)
        : QWidget(card)
        , m_card(card)
    {
        // The overlay covers the whole picture, so without this the card would not get the clicks
        // made there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        const PelorandSemanticColors semantic = PelorandThemeContext::semanticColors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());

        QLinearGradient shade(box.topLeft(), box.bottomLeft());
        shade.setColorAt(0, voteStyle::withOpacity(semantic.imageShade, 0.02));
        shade.setColorAt(1, voteStyle::withOpacity(semantic.imageShade, 0.38));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(box, kRadius, kRadius);

        const QFont font = contentFont(this);
        const QFontMetrics metrics(font);
        // At least 1, so that a card narrower than its padding still gives a valid line width.
        const int textWidth = std::max(1, width() - 2 * kTextPadding);
        const QStringList lines = m_card->contentLines(textWidth);
        painter.setFont(font);
        painter.setPen(semantic.onImageIcon);
        // The text block stands on the bottom padding and grows upwards: two lines of height 20 in
        // a box 150 high start at 150 - 12 - 40 = 98.
        double y = box.bottom() - kTextPadding - lines.size() * metrics.lineSpacing();
        for (const QString& line : lines) {
            painter.drawText(QRectF(kTextPadding, y, textWidth, metrics.lineSpacing()),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            y += metrics.lineSpacing();
        }

        // Runs from 0 (not chosen) to 1 (chosen) and may lie in between during the animation, when
        // the badge is half faded and the border between its two colours and widths.
        const double t = m_card->m_selection;
        if (t > 0) {
            const QRectF badge(box.right() - kBadgeInset - kBadgeSize, box.top() + kBadgeInset,
                               kBadgeSize, kBadgeSize);
            painter.setOpacity(t);
            painter.setPen(Qt::NoPen);
            painter.setBrush(s.primary);
            painter.drawEllipse(badge);
            appIcons::paint(painter, badge, appIcons::check, s.onPrimary, kBadgeSize - 8);
            painter.setOpacity(1);
        }

        const double borderWidth = 1.0 + t;
        painter.setPen(QPen(voteStyle::mix(s.outlineVariant, s.primary, t), borderWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so half its width would fall outside the widget. At t = 1
        // the border is 2 wide, and the path moves in by 1 with a radius of 15.
        const double inset = borderWidth / 2;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kRadius - inset,
                                kRadius - inset);
        if (m_card->hasKeyboardFocus()) {
            // Inside the chosen border, which is up to 2 wide.
            focusRing::paint(painter, box.adjusted(3, 3, -3, -3), kRadius - 3, s.primary);
        } else if (m_card->m_toggleable && (m_card->isHovered() || m_card->isPressed())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(voteStyle::withOpacity(
                semantic.onImageIcon, m_card->isPressed() ? 0.14 : stateLayer::hoverOpacity));
            painter.drawRoundedRect(box, kRadius, kRadius);
        }
    }

private:
    DualImageVoteOptionCard* m_card;
};

DualImageVoteOptionCard::DualImageVoteOptionCard(ImageLoader* loader, const VoteOption& option,
                                                 voteStyle::Tone tone, QWidget* parent)
    : TappableCard(parent)
    , m_loader(loader)
    , m_option(option)
    , m_tone(tone)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("vote-option-%1").arg(option.sort));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_animation->setDuration(voteStyle::kSelectionAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_selection = value.toDouble();
        m_overlay->update();
    });
    // The image comes before the overlay because later children lie on top. setState comes last,
    // as it already updates the overlay.
    replaceImage();
    m_overlay = new Overlay(this);
    setState(false, false, false);
}

void DualImageVoteOptionCard::replaceImage()
{
    delete m_image;
    m_image = new VoteImage(m_loader, m_option.attachment.value_or(QUrl()), this);
    m_image->setCornerRadius(kRadius);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_image->show();
    if (m_overlay) {
        // A replacement image is the newest child and would cover the text, badge and border.
        m_overlay->raise();
    }
    // The new image has no geometry yet, and no resize need follow to give it one.
    placeChildren();
}

void DualImageVoteOptionCard::setOption(const VoteOption& option)
{
    // Compared before m_option is overwritten. An unchanged picture is kept, so a new text or
    // count does not load it again.
    const bool newPicture = option.attachment != m_option.attachment;
    m_option = option;
    setObjectName(QStringLiteral("vote-option-%1").arg(option.sort));
    if (newPicture) {
        replaceImage();
    }
    m_overlay->update();
}

void DualImageVoteOptionCard::setState(bool chosen, bool toggleable, bool resultsMode)
{
    // Taken before the fields change, to find out below whether the hint comes or goes.
    const bool hintBefore = showsLimitHint();
    const bool chosenChanged = chosen != m_chosen;
    // The first call has to set focus policy and cursor even when toggleable equals the field's
    // initial value; m_stateSet sees to that.
    const bool toggleChanged = toggleable != m_toggleable || !m_stateSet;
    m_stateSet = true;
    m_chosen = chosen;
    m_toggleable = toggleable;
    m_resultsMode = resultsMode;
    if (toggleChanged) {
        setFocusPolicy(toggleable ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(toggleable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    const double target = chosen ? 1.0 : 0.0;
    if (chosenChanged && isVisible()) {
        m_animation->stop();
        // Starts from the current value, not from an end: a choice taken back at 0.6 fades from
        // 0.6 to 0 without a jump.
        m_animation->setStartValue(m_selection);
        m_animation->setEndValue(target);
        m_animation->start();
    } else if (m_animation->state() != QAbstractAnimation::Running) {
        m_selection = target;
    }
    if (hintBefore != showsLimitHint()) {
        // The hint adds to heightForWidth, so the layout has to ask for the height again.
        updateGeometry();
    }
    m_overlay->update();
    update();
}

// Breaks the option text into at most two lines of the given width; empty text gives none. The
// first line is what the layout fits, the second is all the remaining text, shortened with an
// ellipsis if it is too wide.
QStringList DualImageVoteOptionCard::contentLines(int width) const
{
    const QFont font = contentFont(this);
    const QFontMetrics metrics(font);
    const QString content = m_option.content;
    QStringList lines;
    if (content.isEmpty()) {
        return lines;
    }
    QTextLayout layout(content, font);
    QTextOption textOption;
    // Breaks inside a word when there is no other way, so a long word cannot run past the edge.
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    while (lines.size() < kMaxContentLines) {
        QTextLine line = layout.createLine();
        // The text is used up: a short option ends here with a single line.
        if (!line.isValid()) {
            break;
        }
        // The width must be set before the line's length is read, since it decides where the line
        // ends.
        line.setLineWidth(width);
        const int start = line.textStart();
        if (lines.size() == kMaxContentLines - 1) {
            // Takes everything from this line's start, not just what fits, because otherwise the
            // cut would not show as an ellipsis.
            lines.append(metrics.elidedText(content.mid(start), Qt::ElideRight, width));
            break;
        }
        lines.append(content.mid(start, line.textLength()));
    }
    layout.endLayout();
    return lines;
}

int DualImageVoteOptionCard::pictureHeight(int width) const
{
    return int(std::lround(width / kAspectRatio));
}

// The picture's height, plus the gap and one line of text while the hint shows. paintEvent places
// the hint by the same sums, so change both together.
int DualImageVoteOptionCard::heightForWidth(int width) const
{
    int height = pictureHeight(width);
    if (showsLimitHint()) {
        height += kHintGap + QFontMetrics(hintFont(this)).height();
    }
    return height;
}

QSize DualImageVoteOptionCard::sizeHint() const
{
    return {200, heightForWidth(200)};
}

QSize DualImageVoteOptionCard::minimumSizeHint() const
{
    return {80, heightForWidth(80)};
}

void DualImageVoteOptionCard::placeChildren()
{
    // Measured by pictureHeight rather than the card's own height, which leaves the strip below
    // free for the hint.
    const QRect picture(0, 0, width(), pictureHeight(width()));
    if (m_image) {
        m_image->setGeometry(picture);
    }
    if (m_overlay) {
        m_overlay->setGeometry(picture);
    }
}

void DualImageVoteOptionCard::resizeEvent(QResizeEvent* event)
{
    TappableCard::resizeEvent(event);
    placeChildren();
}

void DualImageVoteOptionCard::paintEvent(QPaintEvent*)
{
    if (!showsLimitHint()) {
        return;
    }
    QPainter painter(this);
    const QFont font = hintFont(this);
    painter.setFont(font);
    painter.setPen(voteStyle::toneColor(this, m_tone));
    const int top = pictureHeight(width()) + kHintGap;
    painter.drawText(QRect(0, top, width(), QFontMetrics(font).height()),
                     Qt::AlignHCenter | Qt::AlignVCenter, kLimitHint);
}

void DualImageVoteOptionCard::mousePressEvent(QMouseEvent* event)
{
    if (!m_toggleable) {
        // Accepted although nothing happens, so that a click on a locked option does not reach the
        // widget behind it.
        event->accept();
        return;
    }
    TappableCard::mousePressEvent(event);
    // The press tint is drawn by the overlay, which has to repaint once the base class has taken
    // the press.
    m_overlay->update();
}

void DualImageVoteOptionCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_toggleable) {
        event->accept();
        return;
    }
    TappableCard::mouseReleaseEvent(event);
    m_overlay->update();
}

void DualImageVoteOptionCard::keyPressEvent(QKeyEvent* event)
{
    if (!m_toggleable) {
        // Goes past TappableCard, so a locked card is not triggered by keys. QWidget ignores the
        // event, and it passes on to the parent, unlike a mouse press.
        QWidget::keyPressEvent(event);
        return;
    }
    TappableCard::keyPressEvent(event);
}
