/*
 * Puts the source reply's card in a tinted box and slides that box into place the first time the
 * section is shown. The box is placed by hand, not by a layout of the section, so that it can be
 * offset sideways; the section therefore passes height questions down to the box's layout and
 * layout changes back up. One animation drives m_progress, from which both the offset and the
 * opacity follow. The fade is optional and can be dropped halfway while the slide goes on.
 */
#include "widgets/thread/reply_chain/source_reply_section.h"

#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/sheet_host.h"
#include "widgets/thread/reply_chain/collapsible_reply_card.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kPadding = 8;
constexpr double kRadius = 20;
constexpr double kTintOpacity = 0.32;

// Shared by all sections and read when one is first shown; an animation already running is not
// stopped by a change.
bool s_animationsEnabled = true;

} // namespace

// The tinted box around the card.
class SourceReplySection::Box final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            withAlpha(PelorandThemeContext::colorScheme(this).secondaryContainer, kTintOpacity));
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
};

SourceReplySection::SourceReplySection(AppContext& context, ReplyFloorConfig config,
                                       QWidget* parent)
    : QWidget(parent)
    , m_box(new Box(this))
{
    // Reads the pid before config is moved into the card below.
    setObjectName(QStringLiteral("source-") + config.reply.pid);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_card = new CollapsibleReplyCard(context, std::move(config), m_box);
    layout->addWidget(m_card);
    // The section has no layout that would hear of a change inside the box, so it watches the
    // box's layout requests itself.
    m_box->installEventFilter(this);
}

SourceReplySection::~SourceReplySection() = default;

void SourceReplySection::setAnimationsEnabled(bool enabled)
{
    s_animationsEnabled = enabled;
}

void SourceReplySection::setConfig(ReplyFloorConfig config)
{
    m_card->setConfig(std::move(config));
}

int SourceReplySection::heightForWidth(int width) const
{
    // The total includes the box's padding: for a width of 400 the card is measured at 384 and 16
    // is added to its height.
    return m_box->layout()->totalHeightForWidth(width);
}

QSize SourceReplySection::sizeHint() const
{
    const int width = m_box->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize SourceReplySection::minimumSizeHint() const
{
    return {0, 0};
}

bool SourceReplySection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::LayoutRequest) {
        // The card changed its height.
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void SourceReplySection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBox();
}

void SourceReplySection::placeBox()
{
    // At a width of 600 the box starts 24 to the right, is 12 away at progress 0.5 and ends at 0.
    // It keeps its full width, so its right edge is cut off by the section while it slides.
    const int offset = int(std::lround((1.0 - m_progress) * kSlideShare * width()));
    m_box->setGeometry(offset, 0, width(), height());
}

void SourceReplySection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The appearance runs once in the section's life. Showing it again, or a first show with
    // animations off, leaves the box in place.
    if (m_appeared) {
        return;
    }
    m_appeared = true;
    if (!s_animationsEnabled) {
        return;
    }
    // Fades do not nest: inside a fading sheet (opening, or closing before this is in place)
    // the section only slides.
    if (!ancestorFades()) {
        m_fade = new QGraphicsOpacityEffect(m_box);
        m_box->setGraphicsEffect(m_fade);
    }
    // If an enclosing sheet starts to fade during the appearance, the box gives up its own effect
    // and finishes with the slide alone.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* sheet = qobject_cast<SheetHost*>(ancestor)) {
            connect(sheet, &SheetHost::fadeStarted, this, &SourceReplySection::dropFade);
        }
    }
    m_appear = new QVariantAnimation(this);
    m_appear->setDuration(kAppearMs);
    m_appear->setEasingCurve(QEasingCurve::OutCubic);
    m_appear->setStartValue(0.0);
    m_appear->setEndValue(1.0);
    connect(m_appear, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        // The fade may never have been made, or may have been dropped since the last step.
        if (m_fade) {
            m_fade->setOpacity(m_progress);
        }
        placeBox();
    });
    // In place: paint directly again.
    connect(m_appear, &QVariantAnimation::finished, this, &SourceReplySection::dropFade);
    // The starting state is set before the animation runs, so the box is not painted in place
    // first and then thrown back.
    m_progress = 0.0;
    if (m_fade) {
        m_fade->setOpacity(0.0);
    }
    placeBox();
    m_appear->start();
}

bool SourceReplySection::ancestorFades() const
{
    for (const QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        // Any graphics effect on an ancestor counts as a fade; its kind is not looked at.
        if (ancestor->graphicsEffect()) {
            return true;
        }
    }
    return false;
}

void SourceReplySection::dropFade()
{
    // Called both at the end of the animation and when a sheet starts to fade, so a second call
    // finds nothing to do. The pointer is cleared because the effect it named is gone.
    if (m_fade) {
        m_box->setGraphicsEffect(nullptr); // deletes the effect
        m_fade = nullptr;
    }
}
