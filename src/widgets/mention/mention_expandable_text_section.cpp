/*
 * Shows a text either plainly or, when it needs more lines than allowed, as a switcher between a
 * limited page and a full page. Each resize to a new width recounts the lines of the full text and
 * picks which of the two is visible. Taps arrive through the event filter and change the state
 * through setExpanded(), which does nothing while the text fits. Each change of the overflow or
 * expanded flag must be followed by syncAction(), which brings the link or the up arrow in line
 * with both.
 */
#include "widgets/mention/mention_expandable_text_section.h"

#include "theme/pelorand_theme_context.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/cross_fade_switcher.h"
#include "widgets/common/glyph_icon.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kOpenMs = 240;
constexpr int kCloseMs = 200;
constexpr int kFadeHeight = 36;
// Far more lines than a card shows, to tell how many the whole text needs.
constexpr int kAllLines = 100000;

} // namespace

// The gradient over the bottom of the limited text, with its arrow; takes no taps.
class MentionExpandableTextSection::Fade final : public QWidget {
public:
    Fade(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        // An invalid colour, the header's default, falls back to the theme's surface. Both
        // gradient stops share this colour, so only the opacity changes, from 0 at the top to 0.95
        // at the bottom.
        QColor solid = m_color.isValid() ? m_color : scheme.surfaceContainerLow;
        solid.setAlphaF(0.95);
        QColor clear = solid;
        clear.setAlphaF(0);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, solid);
        QPainter painter(this);
        painter.fillRect(rect(), gradient);
        appIcons::paint(painter, QRectF(0, height() - 20, width(), 20), appIcons::chevronDown,
                        scheme.onSurfaceVariant, 18);
    }

private:
    QColor m_color;
};

// m_limited is built as a child of m_collapsed, so m_collapsed must stay declared before it in the
// class. All three labels get the same text: the plain one for text that fits, the other two for
// the switcher's pages.
MentionExpandableTextSection::MentionExpandableTextSection(const QString& text, int maxLines,
                                                           TextRole role, double lineHeight,
                                                           MentionExpandableTextStyle style,
                                                           QColor fadeColor, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(maxLines)
    , m_style(style)
    , m_plain(new ClampedLabel(role, &ColorScheme::onSurface, kAllLines, this))
    , m_switcher(new CrossFadeSwitcher(kOpenMs, this))
    , m_collapsed(new QWidget)
    , m_limited(new ClampedLabel(role, &ColorScheme::onSurface, maxLines, m_collapsed))
    , m_full(new ClampedLabel(role, &ColorScheme::onSurface, kAllLines))
{
    Q_UNUSED(lineHeight);
    setObjectName(QStringLiteral("mention-expandable-text"));
    m_plain->setDisplayText(text);
    m_limited->setDisplayText(text);
    m_full->setDisplayText(text);
    m_plain->setObjectName(QStringLiteral("mention-expandable-text-plain"));
    m_full->setObjectName(QStringLiteral("mention-expandable-text-full"));
    m_limited->setObjectName(QStringLiteral("mention-expandable-text-limited"));

    auto* collapsedLayout = new QVBoxLayout(m_collapsed);
    collapsedLayout->setContentsMargins(0, 0, 0, 0);
    collapsedLayout->addWidget(m_limited);
    m_collapsed->installEventFilter(this);
    m_collapsed->setCursor(Qt::PointingHandCursor);
    // The fade is in no layout; resizeEvent() places it over the bottom of the limited page.
    if (style == MentionExpandableTextStyle::fade) {
        m_fade = new Fade(fadeColor, m_collapsed);
    }
    // The page order is fixed: setExpanded() and updateOverflow() count on 0 being the limited
    // page and 1 the full one.
    m_switcher->addPage(m_collapsed);
    m_switcher->addPage(m_full);
    m_switcher->setCurrentIndex(0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_plain);
    column->addWidget(m_switcher);
    if (style == MentionExpandableTextStyle::textLink) {
        m_link = new QLabel(this);
        m_link->setObjectName(QStringLiteral("mention-expandable-text-toggle"));
        m_link->setCursor(Qt::PointingHandCursor);
        QFont font = m_link->font();
        font.setBold(true);
        m_link->setFont(font);
        QPalette palette = m_link->palette();
        palette.setColor(QPalette::WindowText,
                         PelorandThemeContext::semanticColors(this).mentionAction);
        m_link->setPalette(palette);
        m_link->installEventFilter(this);
        column->addWidget(m_link, 0, Qt::AlignLeft);
    } else {
        m_upArrow = new GlyphIcon(
            appIcons::chevronUp, 20, [](const ColorScheme& s) { return s.onSurfaceVariant; }, this);
        m_upArrow->setObjectName(QStringLiteral("mention-expandable-text-collapse"));
        m_upArrow->setCursor(Qt::PointingHandCursor);
        m_upArrow->installEventFilter(this);
        column->addWidget(m_upArrow, 0, Qt::AlignHCenter);
    }
    // This start state must match m_overflows being false. updateOverflow() returns early when its
    // result has not changed, so for a text that fits nothing would correct a wrong visibility
    // later.
    m_switcher->hide();
    syncAction();
}

QWidget* MentionExpandableTextSection::action() const
{
    // The style decides which of the two exists; the other stays null. isHidden() looks at this
    // widget's own hidden flag, so the action is also reported before the window around it is
    // shown.
    QWidget* widget = m_link ? static_cast<QWidget*>(m_link) : m_upArrow;
    return widget && !widget->isHidden() ? widget : nullptr;
}

void MentionExpandableTextSection::setExpanded(bool expanded)
{
    // Text that fits has nothing to open, so the request is dropped and isExpanded() stays false.
    if (expanded == m_expanded || !m_overflows) {
        return;
    }
    m_expanded = expanded;
    // The duration depends on the direction, so it is set before the page change it is meant for.
    m_switcher->setDuration(expanded ? kOpenMs : kCloseMs);
    m_switcher->setCurrentIndex(expanded ? 1 : 0);
    syncAction();
}

void MentionExpandableTextSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateOverflow();
    if (m_fade) {
        // Covers the lowest 36 pixels of the limited page: at a height of 100 it starts at 64. On
        // a page only 20 high it starts at 0 and is 20 high, never reaching above the page.
        m_fade->setGeometry(0, std::max(0, m_collapsed->height() - kFadeHeight),
                            m_collapsed->width(), std::min(kFadeHeight, m_collapsed->height()));
        m_fade->raise();
    }
}

void MentionExpandableTextSection::updateOverflow()
{
    // Wrapping depends on the width alone, so changes of height, such as those from opening and
    // closing, need no new count. The start value of -1 makes the first resize measure.
    if (width() == m_measuredWidth) {
        return;
    }
    m_measuredWidth = width();
    // Counted on the full label, since the limited one is capped at m_maxLines and could not tell.
    // With a limit of 4, a text of 4 lines fits and one of 5 overflows.
    const bool overflows = m_full->visibleLines(width()).size() > m_maxLines;
    if (overflows == m_overflows) {
        return;
    }
    m_overflows = overflows;
    // Text that fits after widening goes back to closed, so it starts limited if it overflows
    // again. The fields are reset directly because setExpanded() would return early now that
    // m_overflows is false.
    if (!overflows) {
        m_expanded = false;
        m_switcher->setCurrentIndex(0);
    }
    m_plain->setVisible(!overflows);
    m_switcher->setVisible(overflows);
    syncAction();
}

void MentionExpandableTextSection::syncAction()
{
    // The link stays in both states and only changes its label. The arrow shows just while open,
    // because the limited page is itself the control that opens the text.
    if (m_link) {
        m_link->setText(m_expanded ? QStringLiteral("收起") : QStringLiteral("展开"));
        m_link->setVisible(m_overflows);
    }
    if (m_upArrow) {
        m_upArrow->setVisible(m_overflows && m_expanded);
    }
}

bool MentionExpandableTextSection::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_collapsed) {
            setExpanded(true);
            return true;
        }
        // The control that was not built is null, and watched never is, so that comparison simply
        // fails.
        if (watched == m_link || watched == m_upArrow) {
            setExpanded(!m_expanded);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == m_collapsed || watched == m_link || watched == m_upArrow)) {
        return true; // the card under it does not take the tap
    }
    return QWidget::eventFilter(watched, event);
}
