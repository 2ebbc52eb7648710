/*
 * Shows a quoted reply in a tinted box and cuts it to a fixed height until it is tapped. The body
 * is laid out at its full height inside a viewport that clips it, so expanding and collapsing only
 * move the clip and never reflow the text. Resizes, layout changes in the body and taps all end in
 * relayout, which measures the body, picks the target height and jumps or animates to it.
 * placeChildren then puts the body and both strips where m_shown, m_bodyHeight, m_overflowing and
 * m_expanded say. Each animation step also calls updateGeometry, so the layout around the quote
 * follows.
 */
#include "widgets/thread/reply_quote_view.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/hover_button.h"
#include "widgets/post/pelorand_html_widget.h"
#include "widgets/thread/author_info_widget.h"
#include "widgets/thread/reply_visibility_banner.h"
#include "widgets/thread/thread_post_body.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The box around the quote.
constexpr int kBoxPadding = 10;
constexpr int kBarWidth = 4;
constexpr double kBoxRadius = 12;
constexpr double kBoxFillOpacity = 0.45;
// The quote body's own spacing.
constexpr int kBodyPadding = 12;
constexpr int kBodyPaddingBottom = 10;
constexpr int kHeaderGap = 10;
constexpr int kBannerGap = 8;
constexpr int kHtmlGap = 4;
// The strips.
constexpr int kFadeHeight = 76;
constexpr double kFadeRadius = 12;
constexpr int kFadeArrowBottom = 8;
constexpr double kFadeArrowOpacity = 0.85;
constexpr int kFadeArrowSize = 20;
constexpr int kCollapseHeight = 30;
constexpr int kCollapseArrowSize = 20;

// Shared by all quotes; it is read when a change of height begins, so switching it off does not
// stop an animation already running.
bool s_animationsEnabled = true;

// The strip at the end of an expanded quote.
class CollapseStrip final : public HoverButton {
public:
    explicit CollapseStrip(QWidget* parent)
        : HoverButton(parent)
    {
        setObjectName(QStringLiteral("reply-quote-collapse"));
        setToolTip(QStringLiteral("收起"));
        setAccessibleName(QStringLiteral("收起"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || isHovered()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.primary, stateLayer::opacity(isDown())));
            painter.drawRoundedRect(QRectF(rect()), kFadeRadius, kFadeRadius);
        }
        if (hasKeyboardFocus()) {
            focusRing::paint(painter, QRectF(rect()), kFadeRadius, scheme.primary);
        }
        appIcons::paint(painter, QRectF(rect()), appIcons::chevronUp, scheme.primary,
                        kCollapseArrowSize);
    }
};

} // namespace

// Clips the body to the height shown and tells the quote when the body's size hints change.
class ReplyQuoteView::Viewport final : public QWidget {
public:
    Viewport(std::function<void()> onLayoutRequest, QWidget* parent)
        : QWidget(parent)
        , m_onLayoutRequest(std::move(onLayoutRequest))
    {}

protected:
    bool event(QEvent* event) override
    {
        // The viewport has no layout of its own, so Qt posts this event to it when the size hints
        // of its child, the body, change.
        if (event->type() == QEvent::LayoutRequest) {
            m_onLayoutRequest();
        }
        return QWidget::event(event);
    }

private:
    std::function<void()> m_onLayoutRequest;
};

// The bottom of a collapsed quote: fades into the box colour, with an expand arrow.
class ReplyQuoteView::FadeStrip final : public QWidget {
public:
    explicit FadeStrip(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("reply-quote-fade"));
        // Taps fall through the strip and reach the quote, which does the expanding.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, height());
        // Both stops use the same colour and differ only in alpha, so the text seems to sink into
        // the box.
        gradient.setColorAt(0, withAlpha(scheme.surfaceContainerHighest, 0));
        gradient.setColorAt(1, scheme.surfaceContainerHighest);
        // Square at the top, rounded at the bottom.
        const QRectF box(rect());
        QPainterPath path;
        path.moveTo(box.topLeft());
        path.lineTo(box.topRight());
        path.lineTo(box.right(), box.bottom() - kFadeRadius);
        path.quadTo(box.bottomRight(), QPointF(box.right() - kFadeRadius, box.bottom()));
        path.lineTo(box.left() + kFadeRadius, box.bottom());
        path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - kFadeRadius));
        path.closeSubpath();
        painter.fillPath(path, gradient);
        // Centred, with its lower edge 8 above the strip's: in a strip 300 wide and 76 high the
        // arrow starts at x 140, y 48.
        const QRectF arrow((width() - kFadeArrowSize) / 2.0,
                           height() - kFadeArrowBottom - kFadeArrowSize, kFadeArrowSize,
                           kFadeArrowSize);
        appIcons::paint(painter, arrow, appIcons::chevronDown,
                        withAlpha(scheme.primary, kFadeArrowOpacity), kFadeArrowSize);
    }
};

ReplyQuoteView::ReplyQuoteView(AppContext& context, const ReplyQuote& quote,
                               const QString& heroTagNamespace, QWidget* parent)
    : QWidget(parent)
    , m_pid(quote.pid)
    , m_viewport(new Viewport([this] { relayout(); }, this))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("reply-quote-") + quote.pid);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Text wraps, so the height depends on the width; the surrounding layout has to ask
    // heightForWidth rather than trust one fixed hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // The body is placed by hand and not by a layout in the viewport, which would squeeze it to
    // the clipped height.
    m_body = new QWidget(m_viewport);
    m_body->setObjectName(QStringLiteral("reply-quote-body"));
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(kBodyPadding, kBodyPadding, kBodyPadding, kBodyPaddingBottom);
    column->setSpacing(0);
    auto* author = new AuthorInfoWidget(context, quote.meta, quote.isStarter, true, m_body);
    connect(author, &AuthorInfoWidget::userHomeRequested, this, &ReplyQuoteView::userHomeRequested);
    column->addWidget(author);
    column->addSpacing(kHeaderGap);
    // Banner and content are decided separately: the banner appears when there is a text for this
    // visibility, the content only when the reply is visible.
    if (const auto banner = ReplyVisibilityBanner::bannerText(quote.visibility, true)) {
        column->addWidget(new ReplyVisibilityBanner(*banner, m_body));
        column->addSpacing(kBannerGap);
    }
    if (quote.visibility == ReplyVisibility::visible) {
        PelorandHtmlWidget* html = createThreadPostBody(
            context, quote.content, TextRole::bodyMedium, 1.5, heroTagNamespace, m_body);
        html->setObjectName(QStringLiteral("reply-quote-content"));
        connect(html, &PelorandHtmlWidget::linkTapped, this, &ReplyQuoteView::linkTapped);
        connect(html, &PelorandHtmlWidget::openPhotoGalleryRequested, this,
                &ReplyQuoteView::openPhotoGalleryRequested);
        column->addWidget(html);
        column->addSpacing(kHtmlGap);
    }

    // Both strips are made after the body, so they stack above it; made earlier, they would be
    // covered.
    m_fade = new FadeStrip(m_viewport);
    m_collapse = new CollapseStrip(m_viewport);
    // The member is a plain QWidget pointer because CollapseStrip is known only in this file; the
    // cast gives back its clicked signal.
    connect(static_cast<CollapseStrip*>(m_collapse), &QAbstractButton::clicked, this,
            [this] { setExpanded(false); });

    m_animation->setDuration(kAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each step stores the height in m_shown first, since placeChildren and heightForWidth both
    // read it through shownHeight.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        placeChildren();
        updateGeometry();
    });
}

ReplyQuoteView::~ReplyQuoteView() = default;

void ReplyQuoteView::setAnimationsEnabled(bool enabled)
{
    s_animationsEnabled = enabled;
}

bool ReplyQuoteView::animationsEnabled()
{
    return s_animationsEnabled;
}

// Takes off the bar and the padding on both sides: a width of 400 leaves 400 - 4 - 20 = 376. Below
// 24 the result stays at 0 instead of going negative.
int ReplyQuoteView::innerWidth(int width) const
{
    return std::max(0, width - kBarWidth - 2 * kBoxPadding);
}

int ReplyQuoteView::measureBody(int innerWidth) const
{
    const int natural = m_body->hasHeightForWidth() ? m_body->heightForWidth(innerWidth)
                                                    : m_body->sizeHint().height();
    // Qt holds a widget's geometry to its minimum and maximum, so without the clamp the measured
    // height could differ from the one the body really gets.
    return std::clamp(natural, m_body->minimumHeight(), m_body->maximumHeight());
}

// A body of up to 180 is shown whole, expanded or not. One of 400 shows 180 when collapsed and 400
// + 30 = 430 when expanded, the extra 30 being room for the collapse strip.
int ReplyQuoteView::targetShownHeight(int bodyHeight) const
{
    const bool overflowing = bodyHeight > kCollapsedHeight;
    if (!overflowing) {
        return bodyHeight;
    }
    return m_expanded ? bodyHeight + kCollapseHeight : kCollapsedHeight;
}

int ReplyQuoteView::shownHeight() const
{
    // A negative m_shown means that no height has been settled yet; the target stands in for it.
    return m_shown < 0 ? targetShownHeight(m_bodyHeight) : int(std::lround(m_shown));
}

int ReplyQuoteView::heightForWidth(int width) const
{
    // During an animation the current width gets the height of the moment, so the layout moves
    // along step by step. Another width gets its final height, as the running values were not
    // measured for it.
    if (m_animation->state() == QAbstractAnimation::Running && width == this->width()) {
        return shownHeight() + 2 * kBoxPadding;
    }
    return targetShownHeight(measureBody(innerWidth(width))) + 2 * kBoxPadding;
}

QSize ReplyQuoteView::sizeHint() const
{
    const int width = m_body->sizeHint().width() + kBarWidth + 2 * kBoxPadding;
    return {width, heightForWidth(width)};
}

QSize ReplyQuoteView::minimumSizeHint() const
{
    return {kBarWidth + 2 * kBoxPadding, 2 * kBoxPadding};
}

void ReplyQuoteView::setExpanded(bool expanded)
{
    if (expanded == m_expanded) {
        return;
    }
    // The flag has to change before relayout, which derives the target height from it.
    m_expanded = expanded;
    relayout();
}

// Measures, chooses a target and moves there. It may run many times for one change, so it leaves
// an animation alone that is already heading for the right height.
void ReplyQuoteView::relayout()
{
    m_bodyHeight = measureBody(innerWidth(width()));
    const bool overflowing = m_bodyHeight > kCollapsedHeight;
    if (overflowing != m_overflowing) {
        m_overflowing = overflowing;
        if (!overflowing) {
            // A body that no longer overflows forgets that it was expanded; if it grows past 180
            // again it starts collapsed.
            m_expanded = false;
        }
    }
    const double target = targetShownHeight(m_bodyHeight);
    const bool running = m_animation->state() == QAbstractAnimation::Running;
    // While an animation runs, the target is compared with its end and not with the passing
    // m_shown; otherwise every layout request on the way would restart it.
    const double endValue = running ? m_animation->endValue().toDouble() : m_shown;
    if (target != endValue) {
        m_animation->stop();
        // The first layout and a hidden quote take their height at once, as there is nothing on
        // screen to move from. Starting at m_shown lets a quote collapsed halfway through
        // expanding turn back from the height it has reached.
        if (s_animationsEnabled && isVisible() && m_shown >= 0) {
            m_animation->setStartValue(m_shown);
            m_animation->setEndValue(target);
            m_animation->start();
        } else {
            m_shown = target;
        }
    }
    // Needed even when the height stays the same, because the width or the body's height may have
    // changed.
    placeChildren();
    updateGeometry();
}

void ReplyQuoteView::placeChildren()
{
    const int inner = innerWidth(width());
    const int shown = shownHeight();
    m_viewport->setGeometry(kBarWidth + kBoxPadding, kBoxPadding, inner, shown);
    m_body->setGeometry(0, 0, inner, m_bodyHeight);
    const bool collapsible = isCollapsible();
    // The fade hangs from the bottom of the clip: at 180 shown it starts at 180 - 76 = 104, and it
    // travels with the edge while the quote collapses.
    m_fade->setGeometry(0, shown - kFadeHeight, inner, kFadeHeight);
    m_fade->setVisible(collapsible);
    // The collapse strip sits right below the whole body, so the growing clip uncovers it only at
    // the end of the expansion.
    m_collapse->setGeometry(0, m_bodyHeight, inner, kCollapseHeight);
    m_collapse->setVisible(m_overflowing && m_expanded);
    // A collapsed quote is one tap target: what lies inside it does not react.
    m_body->setAttribute(Qt::WA_TransparentForMouseEvents, collapsible);
    if (collapsible) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

void ReplyQuoteView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ReplyQuoteView::mousePressEvent(QMouseEvent* event)
{
    // Taking the press keeps it from the widgets around the quote. It gets here because the body
    // lets mouse events through and the viewport ignores them.
    if (event->button() == Qt::LeftButton && isCollapsible()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ReplyQuoteView::mouseReleaseEvent(QMouseEvent* event)
{
    // The quote expands on release, and only if the pointer is still inside, so dragging off
    // cancels the tap.
    if (event->button() == Qt::LeftButton && isCollapsible() &&
        rect().contains(event->position().toPoint())) {
        setExpanded(true);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ReplyQuoteView::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), kBoxRadius, kBoxRadius);
    painter.fillPath(box, withAlpha(scheme.surfaceContainerHighest, kBoxFillOpacity));
    // The clip gives the square-cornered bar the box's rounded corners at the left.
    painter.setClipPath(box);
    painter.fillRect(QRectF(0, 0, kBarWidth, height()), scheme.outlineVariant);
}
