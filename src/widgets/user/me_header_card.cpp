/*
 * Shows the user's summary as one tappable card and redraws it from a State value. The constructor
 * builds the fixed parts and two empty slots, then calls setState(), which fills the slots with an
 * avatar and a status pill. Later calls update the texts in place but replace the avatar or the
 * pill only when the data behind it has changed. paintEvent() draws the background, the hover and
 * press layer and the focus ring beneath those children.
 */
#include "widgets/user/me_header_card.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/pill_badge.h"
#include "widgets/common/round_avatar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kRadius = 28;
constexpr double kDimmedChevron = 0.55;

// The arrow at the card's end. It ignores the mouse and only reflects whether the card has an
// action, through its opacity.
class MeHeaderChevron final : public QWidget {
public:
    explicit MeHeaderChevron(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(24, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setDimmed(bool dimmed)
    {
        if (dimmed != m_dimmed) {
            m_dimmed = dimmed;
            update();
        }
    }
    bool isDimmed() const { return m_dimmed; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_dimmed ? kDimmedChevron : 1.0);
        appIcons::paint(painter, QRectF(rect()), appIcons::chevronRight,
                        PelorandThemeContext::colorScheme(this).onSurfaceVariant, 24);
    }

private:
    bool m_dimmed = false;
};

} // namespace

// The slots, labels and chevron start without a parent; they become children of the body or of a
// slot's surroundings once their layouts are joined to m_row.
MeHeaderCard::MeHeaderCard(ImageLoader* images, QWidget* parent)
    : TappableCard(parent)
    , m_images(images)
    , m_avatarSlot(new QWidget)
    , m_title(new ClampedLabel(TextRole::titleLarge, &ColorScheme::onSurface, 1))
    , m_statusSlot(new QWidget)
    , m_subtitle(new ClampedLabel(TextRole::bodyMedium, &ColorScheme::onSurfaceVariant, 2))
    , m_chevron(new MeHeaderChevron(nullptr))
{
    setObjectName(QStringLiteral("me-header-button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("me-header-card"));
    // Covers the body's children as well, so a press anywhere on the contents reaches the card
    // itself.
    body->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(body);

    m_row = new QHBoxLayout(body);
    m_row->setContentsMargins(20, 20, 16, 20);
    m_row->setSpacing(16);
    m_title->setObjectName(QStringLiteral("me-header-title"));
    m_title->setWeight(QFont::Bold);
    m_subtitle->setObjectName(QStringLiteral("me-header-subtitle"));
    m_chevron->setObjectName(QStringLiteral("me-header-chevron"));
    auto* statusRow = new QHBoxLayout(m_statusSlot);
    statusRow->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare width, so the pill, inserted before it, stays at the left at its
    // own width.
    statusRow->addStretch(1);
    m_avatarSlot->setFixedSize(kAvatarSize, kAvatarSize);
    m_avatarSlot->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(m_title);
    texts->addWidget(m_statusSlot);
    texts->addWidget(m_subtitle);
    m_row->addWidget(m_avatarSlot, 0, Qt::AlignVCenter);
    m_row->addLayout(texts, 1);
    m_row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // Builds the first avatar and pill: both pointers are still null, which counts as changed.
    // From here on neither is null between calls.
    setState({});
}

void MeHeaderCard::setState(const State& state)
{
    // Both comparisons need the previous state, so they must come before m_state is overwritten.
    const bool avatarChanged = !m_avatar || state.avatarUrl != m_state.avatarUrl;
    const bool statusChanged =
        !m_status || state.signedIn != m_state.signedIn || state.statusLabel != m_state.statusLabel;
    m_state = state;
    setAccessibleName(state.title);
    m_title->setDisplayText(state.title);
    m_subtitle->setDisplayText(state.subtitle.value_or(QString()));
    // A subtitle of blanks alone is hidden too, so it leaves no empty line under the pill.
    m_subtitle->setVisible(state.subtitle && !state.subtitle->trimmed().isEmpty());
    static_cast<MeHeaderChevron*>(m_chevron)->setDimmed(!state.hasAction);
    if (avatarChanged) {
        // The address and loader are constructor arguments, so a new address means a new avatar.
        // On the first call the pointer is null and the delete does nothing.
        delete m_avatar;
        const QUrl source = state.avatarUrl ? QUrl(*state.avatarUrl) : QUrl();
        // Without an address the avatar gets no loader. It lies directly in the slot, which has no
        // layout, and both are kAvatarSize across.
        m_avatar = new RoundAvatar(source.isEmpty() ? nullptr : m_images, source, kAvatarSize,
                                   kSpinnerSize, m_avatarSlot);
        // The name is set only when there is an address, so it tells a picture from the fallback
        // icon.
        if (!source.isEmpty()) {
            m_avatar->setObjectName(QStringLiteral("me-header-avatar-image"));
        }
        m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child made after its parent is already on screen stays hidden until shown, and no
        // layout does it here.
        m_avatar->show();
    }
    if (statusChanged) {
        // Deleting the old pill also takes it out of the slot's layout, so index 0 is free for the
        // new one.
        delete m_status;
        PillBadge::Look look;
        look.role = TextRole::labelSmall;
        look.paddingX = 10;
        look.paddingY = 3;
        // When signed out, the look keeps its default colours.
        if (state.signedIn) {
            look.fill = &ColorScheme::primaryContainer;
            look.ink = &ColorScheme::onPrimaryContainer;
        }
        m_status = new PillBadge(state.statusLabel, look, m_statusSlot);
        m_status->setObjectName(QStringLiteral("me-header-status"));
        static_cast<QHBoxLayout*>(m_statusSlot->layout())->insertWidget(0, m_status);
    }
    update();
}

void MeHeaderCard::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the 1 px outline falls on whole pixels and is not cut at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(scheme.surfaceContainerLow);
    painter.drawRoundedRect(box, kRadius, kRadius);
    // Without an action the card gives no hover or press feedback.
    const double layer = m_state.hasAction ? stateLayer::opacity(isPressed(), isHovered()) : 0;
    if (layer > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(scheme.onSurface, layer));
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(rect()), kRadius, scheme.primary);
    }
}
