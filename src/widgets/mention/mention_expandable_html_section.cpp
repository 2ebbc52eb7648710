/*
 * Shows quoted HTML either in full or, when mentionText::quoteCollapses says so, in a window of
 * fixed height that a tap opens and an arrow below closes. One HTML widget serves both states:
 * setExpanded moves it between the clipping window and the column, so the content is not built
 * again. While collapsed it is in no layout, and placeHtml gives it its geometry. Taps on the
 * cover and the arrow reach the section through its event filter.
 */
#include "widgets/mention/mention_expandable_html_section.h"

#include "models/mention/mention_texts.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/glyph_icon.h"
#include "widgets/common/theme_hook.h"
#include "widgets/post/pelorand_html_widget.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kFadeHeight = 44;

} // namespace

// The collapsed window: clips the quote laid out at its natural height, and paints the fade
// and the arrow over it.
class MentionExpandableHtmlSection::Window final : public QWidget {
public:
    using QWidget::QWidget;

    // Set by the section after construction, hence the null check on resize. It is a child of this
    // window.
    QWidget* cover = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (cover) {
            cover->setGeometry(rect());
            // The HTML widget is a sibling of the cover, which has to stay on top to be seen and
            // to get the tap.
            cover->raise();
        }
    }
};

namespace {

// Over the collapsed window: the fade, the arrow, and the one tap that opens it.
class FadeCover final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QColor solid = scheme.tertiaryContainer;
        solid.setAlphaF(0.95);
        // The same colour with no opacity, so the fade changes just in strength and not in hue.
        // The band fills the lowest 44 pixels, and the arrow sits in the lower 22 of them.
        QColor clear = solid;
        clear.setAlphaF(0);
        const QRectF band(0, height() - kFadeHeight, width(), kFadeHeight);
        QLinearGradient gradient(band.topLeft(), band.bottomLeft());
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, solid);
        QPainter painter(this);
        painter.fillRect(band, gradient);
        appIcons::paint(painter, QRectF(0, height() - 22, width(), 22), appIcons::chevronDown,
                        scheme.onTertiaryContainer, 20);
    }
};

} // namespace

// Whether the quote collapses is decided once, from the HTML given here. A short quote gets no
// window, cover or arrow, so the other methods check for that before using them.
MentionExpandableHtmlSection::MentionExpandableHtmlSection(const QString& html, ImageLoader* loader,
                                                           AppSettingsViewModel* settings,
                                                           QWidget* parent)
    : QWidget(parent)
    , m_collapses(mentionText::quoteCollapses(html))
{
    setObjectName(QStringLiteral("mention-quote-html"));
    PelorandHtmlWidget::Options options;
    options.settings = settings;
    options.imageLoader = loader;
    options.enableImageShrink = false;
    options.enableImageTap = false;
    TextStyle style = PelorandThemeContext::textStyle(this, TextRole::bodyMedium);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!m_collapses) {
        m_html =
            new PelorandHtmlWidget(html, style, QStringLiteral("mention-quote"), options, this);
        column->addWidget(m_html);
    } else {
        m_window = new Window(this);
        m_window->setObjectName(QStringLiteral("mention-quote-collapsed"));
        m_window->setFixedHeight(kCollapsedHeight);
        // The window is the parent and no layout manages the widget, so it can be taller than the
        // window, which cuts it off.
        m_html =
            new PelorandHtmlWidget(html, style, QStringLiteral("mention-quote"), options, m_window);
        auto* cover = new FadeCover(m_window);
        cover->setCursor(Qt::PointingHandCursor);
        cover->installEventFilter(this);
        m_window->cover = cover;
        column->addWidget(m_window);
        m_upArrow = new GlyphIcon(
            appIcons::chevronUp, 20, [](const ColorScheme& s) { return s.onTertiaryContainer; },
            this);
        m_upArrow->setObjectName(QStringLiteral("mention-quote-collapse"));
        m_upArrow->setCursor(Qt::PointingHandCursor);
        m_upArrow->installEventFilter(this);
        m_upArrow->hide();
        column->addWidget(m_upArrow, 0, Qt::AlignHCenter);
    }
    m_html->setObjectName(QStringLiteral("mention-quote-html-view"));
    // m_html exists in both cases by now, and the colour is set on the widget itself, so it stays
    // when the widget changes parents.
    followTheme(this, [this] {
        m_html->setLinkColor(PelorandThemeContext::semanticColors(this).mentionLink);
    });
    connect(m_html, &PelorandHtmlWidget::linkTapped, this,
            &MentionExpandableHtmlSection::linkTapped);
}

void MentionExpandableHtmlSection::setExpanded(bool expanded)
{
    if (!m_collapses || expanded == m_expanded) {
        return;
    }
    // Set before the widgets move, because placeHtml does nothing while this is still true.
    m_expanded = expanded;
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (expanded) {
        m_window->hide();
        // setParent hides a widget, so each branch has to show it again. Index 0 puts it above the
        // arrow.
        m_html->setParent(this);
        column->insertWidget(0, m_html);
        m_html->show();
    } else {
        // It must leave the layout before going back into the window, or the column would go on
        // managing it. Its geometry is then set by hand, and the cover is raised because a widget
        // given a new parent lands on top of its siblings.
        column->removeWidget(m_html);
        m_html->setParent(m_window);
        m_window->show();
        m_html->show();
        placeHtml();
        m_window->cover->raise();
    }
    m_upArrow->setVisible(expanded);
}

void MentionExpandableHtmlSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHtml();
}

// The widget gets its full natural height at the current width, and the window shows the top of
// it. Expanded or uncollapsible quotes are left to the column. The width is at least 1, even
// before the section has a real size.
void MentionExpandableHtmlSection::placeHtml()
{
    if (m_window && !m_expanded) {
        const int width = std::max(1, this->width());
        m_html->setGeometry(0, 0, width, m_html->heightForWidth(width));
    }
}

bool MentionExpandableHtmlSection::eventFilter(QObject* watched, QEvent* event)
{
    const bool ours = m_window && (watched == m_window->cover || watched == m_upArrow);
    // The press is consumed here so that it does not travel on to a parent, such as a card that is
    // itself a tap target.
    if (ours && event->type() == QEvent::MouseButtonPress) {
        return true;
    }
    if (ours && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The cover opens and the arrow closes: a release on the cover gives true, one on the
        // arrow false. Other buttons fall through to the default handling.
        setExpanded(watched != m_upArrow);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
