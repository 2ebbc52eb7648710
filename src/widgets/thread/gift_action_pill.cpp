/*
 * Builds one pill from two buttons side by side, with a one-pixel divider between them. The pill
 * paints the shared background and the divider; each button paints just its icon, hover or press
 * layer and focus ring on top. Widths flow upwards: the total's label sets the left part's hint,
 * the two hints set the pill's hint, and a change of text, font or size runs placeParts to put
 * everything back in line. Clicks on the parts leave the pill as its two signals.
 */
#include "widgets/thread/gift_action_pill.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/hover_button.h"
#include "widgets/common/theme_hook.h"
#include "widgets/thread/action_chip_painting.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kGiftIconSize = 17;
constexpr int kRefreshIconSize = 16;
constexpr int kSpinnerSize = 15;
constexpr int kIconGap = 6;
// Padding on the side of a part that faces the divider; the outer side takes the wider stadium
// padding of the chips from actionChip.
constexpr int kInnerPadding = 10;
constexpr int kDividerHeight = 20;
constexpr int kDividerWidth = 1;

} // namespace

// One half of the pill; paints its icon and its state layer, rounded on its outer side only.
// Its size follows its icon and, on the left, the total's label as that label measures now, so
// a new total or a new theme font never leaves the label over the icon.
class GiftActionPill::Part final : public HoverButton {
public:
    enum class Side { left, right };

    Part(Side side, appIcons::Glyph glyph, int iconSize, QWidget* parent)
        : HoverButton(parent)
        , m_side(side)
        , m_glyph(glyph)
        , m_iconSize(iconSize)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    // The part only points at the label; the label is its child widget and is owned that way. The
    // right part has none and keeps the null pointer.
    void setLabel(QLabel* label) { m_label = label; }

    void setIconVisible(bool visible)
    {
        m_iconVisible = visible;
        update();
    }

    // Start and end mirror each other: the left part has its outer padding first, the right part
    // has it last.
    int startPadding() const
    {
        return m_side == Side::left ? actionChip::kPaddingX : kInnerPadding;
    }
    int endPadding() const { return m_side == Side::left ? kInnerPadding : actionChip::kPaddingX; }
    QRect iconRect() const
    {
        return {startPadding(), (height() - m_iconSize) / 2, m_iconSize, m_iconSize};
    }

    QSize sizeHint() const override
    {
        // A left part with a label 20 wide asks for its outer padding + 17 + 10, then 6 + 20 more
        // for the gap and the label.
        int width = startPadding() + m_iconSize + endPadding();
        if (m_label) {
            width += kIconGap + m_label->sizeHint().width();
        }
        return {width, actionChip::kHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The label beside the icon, at its own width.
    void placeLabel()
    {
        if (m_label) {
            const QSize size = m_label->sizeHint();
            // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the
            // first pixel after the icon before the gap.
            m_label->setGeometry(iconRect().right() + 1 + kIconGap, (height() - size.height()) / 2,
                                 size.width(), size.height());
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        HoverButton::resizeEvent(event);
        placeLabel();
    }

    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = height() / 2.0;
        // The stadium of the whole pill, cut to this half.
        QRectF shape(rect());
        // The shape runs a full height past the inner edge, so its inner round corners fall
        // outside the widget and are clipped. A part 40 high has radius 20 and a shape 40 longer,
        // which leaves a straight inner edge at the divider.
        if (m_side == Side::left) {
            shape.setRight(shape.right() + 2 * radius);
        } else {
            shape.setLeft(shape.left() - 2 * radius);
        }
        // A disabled part shows no layer, so the refresh half stays plain under the pointer while
        // the total loads.
        if (isEnabled() && (isDown() || isHovered())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.onSurfaceVariant, stateLayer::opacity(isDown())));
            // One pixel smaller on each side, with the radius reduced to match, so the layer keeps
            // off the border the pill has painted beneath.
            painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
        if (hasKeyboardFocus()) {
            focusRing::paint(painter, shape, radius, scheme.primary);
        }
        if (m_iconVisible) {
            appIcons::paint(painter, QRectF(iconRect()), m_glyph, scheme.onSurfaceVariant,
                            m_iconSize);
        }
    }

private:
    Side m_side;
    appIcons::Glyph m_glyph;
    int m_iconSize;
    QLabel* m_label = nullptr;
    bool m_iconVisible = true;
};

GiftActionPill::GiftActionPill(const QString& pid, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reply-gift-pill-") + pid);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_left = new Part(Part::Side::left, appIcons::giftOutline, kGiftIconSize, this);
    m_left->setObjectName(QStringLiteral("reply-gift-pill-left-") + pid);
    m_left->setToolTip(QStringLiteral("送礼"));
    m_left->setAccessibleName(QStringLiteral("送礼"));
    // A child of the left part, so its geometry is in that part's coordinates and it moves along
    // with it.
    m_text = new QLabel(QStringLiteral("--"), m_left);
    m_text->setObjectName(QStringLiteral("reply-gift-pill-text-") + pid);
    m_text->setTextFormat(Qt::PlainText);
    // Lets clicks and hover on the number reach the button under it; otherwise the label would
    // stand in the way of the tap.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_left->setLabel(m_text);

    m_right = new Part(Part::Side::right, appIcons::refresh, kRefreshIconSize, this);
    m_right->setObjectName(QStringLiteral("reply-gift-pill-refresh-") + pid);
    m_right->setToolTip(QStringLiteral("刷新收到礼物数量"));
    m_right->setAccessibleName(QStringLiteral("刷新收到礼物数量"));
    auto* spinner = new CircularSpinner(kSpinnerSize, m_right);
    spinner->setStrokeWidth(2);
    // Centres the 15-size spinner on the 16-size icon's place; the half pixel left over is dropped
    // by the integer division, so x is 10.
    spinner->move(kInnerPadding + (kRefreshIconSize - kSpinnerSize) / 2,
                  (actionChip::kHeight - kSpinnerSize) / 2);
    spinner->hide();
    m_spinner = spinner;

    followTheme(m_text, [this] {
        m_text->setFont(actionChip::labelFont(m_text));
        setTextColor(m_text, PelorandThemeContext::colorScheme(m_text).onSurfaceVariant);
        // The new font changes the label's width, and with it the place of the divider and the
        // right part.
        placeParts();
    });

    connect(m_left, &QAbstractButton::clicked, this, &GiftActionPill::giftTapped);
    connect(m_right, &QAbstractButton::clicked, this, &GiftActionPill::refreshTapped);
}

QSize GiftActionPill::sizeHint() const
{
    return {m_left->sizeHint().width() + kDividerWidth + m_right->sizeHint().width(),
            actionChip::kHeight};
}

QRect GiftActionPill::giftIconRect() const
{
    // The part gives the rectangle in its own coordinates; its position in the pill is added.
    return m_left->iconRect().translated(m_left->pos());
}

// Runs after anything that can change a width. The parts get their hinted widths whatever the
// pill's own width is, and the pill's height.
void GiftActionPill::placeParts()
{
    const int left = m_left->sizeHint().width();
    m_left->setGeometry(0, 0, left, height());
    m_right->setGeometry(left + kDividerWidth, 0, m_right->sizeHint().width(), height());
    // Needed besides the part's resizeEvent: when the label's text changes but its part keeps the
    // same size, setGeometry sends no resize event and the label would keep its old geometry.
    m_left->placeLabel();
    // The row that holds the pill places it anew at its new width.
    updateGeometry();
    update();
}

void GiftActionPill::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeParts();
}

void GiftActionPill::setTotalText(const std::optional<QString>& text)
{
    m_text->setText(text.value_or(QStringLiteral("--")));
    placeParts();
}

QString GiftActionPill::totalText() const
{
    return m_text->text();
}

void GiftActionPill::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    // A disabled button emits no clicked(), so refreshTapped cannot fire again until the
    // refreshing state is taken back.
    m_right->setEnabled(!refreshing);
    // The icon and the spinner share one place, so exactly one of them is shown.
    m_right->setIconVisible(!refreshing);
    m_spinner->setVisible(refreshing);
}

void GiftActionPill::paintEvent(QPaintEvent*)
{
    const actionChip::Look look = actionChip::neutralLook(this);
    QPainter painter(this);
    // Hover, press and focus are passed as off because each part draws its own; the focus colour
    // is therefore left empty.
    actionChip::paintStadium(painter, QRectF(rect()), look, false, false, false, {});
    // The divider between the parts.
    const double x = m_left->geometry().right() + 1;
    painter.fillRect(QRectF(x, (height() - kDividerHeight) / 2.0, kDividerWidth, kDividerHeight),
                     look.border);
}
