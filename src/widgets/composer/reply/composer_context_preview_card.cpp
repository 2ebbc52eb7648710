/*
 * Shows the context of a reply in a card that clips long content and can unfold it. New content or
 * a new width leads to measure, which asks the body for its full height, decides whether the card
 * is collapsible and calls placeBox to choose the box height; a click on the toggle flips
 * m_expanded and reaches placeBox too, this time with animation. The body keeps its full height
 * throughout, and the box around it does the clipping. Heights end up in setBoxHeight, which also
 * keeps the fade at the bottom edge.
 */
#include "widgets/composer/reply/composer_context_preview_card.h"

#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/theme_hook.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kContextCardPadding = 12;
constexpr double kContextCardRadius = 16;
constexpr int kContextPreviewGap = 8;
constexpr int kContextPreviewPadding = 10;
constexpr double kContextPreviewRadius = 8;
constexpr int kContextToggleIconSize = 18;
constexpr int kContextTogglePadding = 8;
constexpr int kContextToggleHeight = 32;

// Shared by the card's background and the fade, so that the fade ends in exactly the colour around
// it.
QColor contextCardColor(const QWidget* widget)
{
    return PelorandThemeContext::colorScheme(widget).surfaceContainer;
}

// The tinted box behind the preview text.
class ContextPreviewBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHighest);
        painter.drawRoundedRect(QRectF(rect()), kContextPreviewRadius, kContextPreviewRadius);
    }
};

// From transparent to the card's colour, over the bottom of a clipped context.
class ContextFade final : public QWidget {
public:
    explicit ContextFade(QWidget* parent)
        : QWidget(parent)
    {
        // The fade lies over the preview text, which can be selected with the mouse; without this
        // it would catch the presses meant for the text.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor color = contextCardColor(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, withAlpha(color, 0));
        gradient.setColorAt(1, color);
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

// --- Body -------------------------------------------------------------------------------------

ComposerContextPreviewBody::ComposerContextPreviewBody(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kContextPreviewGap);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("reply-composer-context-label"));
    // Plain text keeps markup in the quoted content from being interpreted; the preview label
    // below does the same.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);

    m_previewBox = new ContextPreviewBox(this);
    auto* boxLayout = new QVBoxLayout(m_previewBox);
    boxLayout->setContentsMargins(kContextPreviewPadding, kContextPreviewPadding,
                                  kContextPreviewPadding, kContextPreviewPadding);
    m_preview = new QLabel(m_previewBox);
    m_preview->setObjectName(QStringLiteral("reply-composer-context-preview-text"));
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxLayout->addWidget(m_preview);
    layout->addWidget(m_previewBox);
    followTheme(this, [this] { applyTheme(); });
}

void ComposerContextPreviewBody::applyTheme()
{
    QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
    font.setWeight(QFont::Bold);
    m_label->setFont(font);
    setTextColor(m_label, PelorandThemeContext::colorScheme(this).primary);
    m_preview->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_preview, PelorandThemeContext::colorScheme(this).onSurfaceVariant);
}

// Both texts are trimmed first, so one made of blanks counts as empty and its part is hidden. The
// preview is hidden through its box, which removes the padding and the tinted background along
// with the text.
void ComposerContextPreviewBody::setContent(const QString& label, const QString& preview)
{
    const QString shownLabel = text::trimmed(label);
    const QString shownPreview = text::trimmed(preview);
    m_label->setText(shownLabel);
    m_label->setVisible(!shownLabel.isEmpty());
    m_preview->setText(shownPreview);
    m_previewBox->setVisible(!shownPreview.isEmpty());
    updateGeometry();
}

bool ComposerContextPreviewBody::hasHeightForWidth() const
{
    return true;
}

// Adds up the parts that have text. With a label 20 high and a preview 60 high at its inner width,
// the result is 20 + 8 + 2 * 10 + 60 = 108; without the label the gap of 8 goes too, leaving 80.
// With both empty it is 0. The sum has to match the margins and spacing set in the constructor.
int ComposerContextPreviewBody::heightForWidth(int width) const
{
    // Read from the labels themselves: the layouts' cached heights lag behind a new text.
    const bool label = !m_label->text().isEmpty();
    // Decided by the text and not by isVisible, which is false for a child as long as its window
    // is not shown.
    const bool preview = hasPreview();
    int height = label ? m_label->heightForWidth(width) : 0;
    if (preview) {
        // The preview wraps within the box's padding, so a width of 300 leaves it 280. The lower
        // limit of 1 covers widths smaller than the padding.
        height += (label ? kContextPreviewGap : 0) + 2 * kContextPreviewPadding +
                  m_preview->heightForWidth(std::max(1, width - 2 * kContextPreviewPadding));
    }
    return height;
}

bool ComposerContextPreviewBody::hasPreview() const
{
    return !m_preview->text().isEmpty();
}

// --- Toggle -----------------------------------------------------------------------------------

ComposerContextToggle::ComposerContextToggle(QWidget* parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    // The collapsed wording, the same as setExpanded(false) sets.
    setText(QStringLiteral("展开回复"));
    m_animation->setDuration(kTurnDurationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_turn = value.toDouble();
        update();
    });
}

void ComposerContextToggle::setExpanded(bool expanded)
{
    // The wording changes at once, while the chevron turns over the length of the animation.
    setText(expanded ? QStringLiteral("收起回复") : QStringLiteral("展开回复"));
    m_animation->stop();
    // Starting from the present angle lets a second click during the turn reverse it without a
    // jump.
    m_animation->setStartValue(m_turn);
    m_animation->setEndValue(expanded ? 1.0 : 0.0);
    m_animation->start();
    // The size hint depends on the text just changed.
    updateGeometry();
}

QSize ComposerContextToggle::sizeHint() const
{
    const QFontMetrics metrics(PelorandThemeContext::font(this, TextRole::labelLarge));
    // Three paddings: before the icon, between icon and text, and after the text. That makes 3 * 8
    // + 18 = 42 plus the width of the text.
    return {kContextTogglePadding * 3 + kContextToggleIconSize + metrics.horizontalAdvance(text()),
            kContextToggleHeight};
}

void ComposerContextToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(scheme.primary, 0.08));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    const QRectF icon(kContextTogglePadding, (height() - kContextToggleIconSize) / 2.0,
                      kContextToggleIconSize, kContextToggleIconSize);
    painter.save();
    // The origin moves to the icon's centre and the icon is drawn around it, so that it turns in
    // place. m_turn runs from 0 to 1, which gives 0 to 180 degrees; at 1 the chevron points up.
    painter.translate(icon.center());
    painter.rotate(180.0 * m_turn);
    appIcons::paint(painter, icon.translated(-icon.center()), appIcons::chevronDown, scheme.primary,
                    kContextToggleIconSize);
    painter.restore();
    painter.setFont(PelorandThemeContext::font(this, TextRole::labelLarge));
    painter.setPen(scheme.primary);
    // The icon spans x 8 to 26, so the text starts at 26 + 8 = 34.
    const QRect label = rect().adjusted(int(icon.right()) + kContextTogglePadding, 0, 0, 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
}

// --- Card -------------------------------------------------------------------------------------

ComposerContextPreviewCard::ComposerContextPreviewCard(const QString& label, const QString& preview,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_resize(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("reply-composer-context-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kContextCardPadding, kContextCardPadding, kContextCardPadding,
                               kContextCardPadding);
    layout->setSpacing(4);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("reply-composer-context-preview"));
    // Body and fade sit in the box without a layout and are placed by hand in measure and
    // setBoxHeight. A layout would fit the body to the box, whereas here it must be able to be
    // taller and be cut off by it.
    m_body = new ComposerContextPreviewBody(m_box);
    m_fade = new ContextFade(m_box);
    m_fade->setObjectName(QStringLiteral("reply-composer-context-fade"));
    m_fade->hide();
    layout->addWidget(m_box);

    m_toggle = new ComposerContextToggle(this);
    m_toggle->setObjectName(QStringLiteral("reply-composer-context-toggle"));
    m_toggle->hide();
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    connect(m_toggle, &QAbstractButton::clicked, this, &ComposerContextPreviewCard::toggleExpanded);

    m_resize->setDuration(kResizeDurationMs);
    m_resize->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_resize, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setBoxHeight(value.toInt()); });

    // Comes last because measuring uses the body, the fade, the toggle and the animation. The
    // width may still be provisional at this point; resizeEvent measures again when it changes.
    setContent(label, preview);
}

void ComposerContextPreviewCard::setContent(const QString& label, const QString& preview)
{
    m_body->setContent(label, preview);
    measure();
}

void ComposerContextPreviewCard::toggleExpanded()
{
    // Content that fits has nothing to unfold, so the expanded state stays as it is.
    if (!m_collapsible) {
        return;
    }
    m_expanded = !m_expanded;
    m_toggle->setExpanded(m_expanded);
    placeBox(true);
}

int ComposerContextPreviewCard::boxWidth() const
{
    // Derived from the card's own width, so it does not rely on the box having been laid out. A
    // card 324 wide gives 300; one narrower than its padding gives 0.
    return std::max(0, width() - 2 * kContextCardPadding);
}

void ComposerContextPreviewCard::measure()
{
    const int width = boxWidth();
    m_bodyHeight = m_body->heightForWidth(std::max(1, width));
    // Content of exactly kCollapsedHeight still fits and gets no toggle.
    const bool collapsible = m_bodyHeight > kCollapsedHeight;
    if (collapsible != m_collapsible) {
        m_collapsible = collapsible;
        // Content that now fits drops the expanded state, so that longer content set later starts
        // out clipped. If it remains too long, the user's choice is kept.
        if (!collapsible && m_expanded) {
            m_expanded = false;
            m_toggle->setExpanded(false);
        }
        m_toggle->setVisible(collapsible);
    }
    m_body->setGeometry(0, 0, width, m_bodyHeight);
    placeBox(false);
}

void ComposerContextPreviewCard::placeBox(bool animate)
{
    const bool clipped = m_collapsible && !m_expanded;
    const int target = clipped ? kCollapsedHeight : m_bodyHeight;
    // Hidden as soon as unfolding starts and shown as soon as folding starts. A clipped card with
    // a label but no preview gets no fade.
    m_fade->setVisible(clipped && m_body->hasPreview());
    if (animate && isVisible()) {
        m_resize->stop();
        // The box's present height is the start, so a click during a running resize continues from
        // there.
        m_resize->setStartValue(m_box->height());
        m_resize->setEndValue(target);
        m_resize->start();
        return;
    }
    // A new measurement during a resize only moves its goal. A height set directly would be
    // overwritten by the animation's next step.
    if (m_resize->state() == QAbstractAnimation::Running) {
        m_resize->setEndValue(target);
        return;
    }
    setBoxHeight(target);
}

void ComposerContextPreviewCard::setBoxHeight(int height)
{
    m_box->setFixedHeight(height);
    // Placed from the box's bottom edge at every height, so the fade travels with that edge while
    // the box folds.
    m_fade->setGeometry(0, height - kFadeHeight, boxWidth(), kFadeHeight);
    m_fade->raise();
}

void ComposerContextPreviewCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Setting the box height can resize the card itself. Measuring just on a change of width keeps
    // that from starting another round, and height changes cannot alter the wrapping anyway.
    if (m_body->width() != boxWidth()) {
        measure();
    }
}

void ComposerContextPreviewCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(contextCardColor(this));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kContextCardRadius,
                            kContextCardRadius);
}
