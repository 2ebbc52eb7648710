/*
 * Builds one of two page frames at construction: a column with a bar on top, or a centred body
 * with a back button placed by hand. Only the first creates the bar, its layout and the title
 * label, so the methods that use these check for null. The floating button is in no layout, which
 * is why both resizeEvent() and setBody() call placeFloatingBack().
 */
#include "widgets/common/page_scaffold.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/tonal_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kAppBarHeight = 64;
constexpr int kFloatingBackStart = 12;
constexpr int kFloatingBackTop = 8;
constexpr int kFeedbackPadding = 24;

} // namespace

PageScaffold::PageScaffold(Frame frame, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_layout(new QVBoxLayout(this))
    , m_backVisible(frame == Frame::feedback)
{
    m_layout->setSpacing(0);
    m_backButton = new TonalIconButton(appIcons::arrowLeft, this);
    m_backButton->setToolTip(QStringLiteral("返回"));
    m_backButton->setAccessibleName(QStringLiteral("返回"));
    connect(m_backButton, &QAbstractButton::clicked, this, &PageScaffold::backRequested);

    if (frame == Frame::appBar) {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_appBar = new QWidget(this);
        m_appBar->setObjectName(QStringLiteral("page-app-bar"));
        m_appBar->setFixedHeight(kAppBarHeight);
        m_barLayout = new QHBoxLayout(m_appBar);
        m_barLayout->setContentsMargins(12, 0, 16, 0);
        m_barLayout->setSpacing(12);
        // Both frames create the button as a child of the page; here it moves into the bar.
        // Changing the parent also hides a widget, so its visibility is set at the end of the
        // constructor.
        m_backButton->setParent(m_appBar);
        m_backButton->setObjectName(QStringLiteral("page-app-bar-back-button"));
        m_title = new ClampedLabel(TextRole::titleLarge, &ColorScheme::onSurface, 1, m_appBar);
        m_title->setObjectName(QStringLiteral("page-app-bar-title"));
        m_title->setDisplayText(title);
        m_barLayout->addWidget(m_backButton);
        m_barLayout->addWidget(m_title, 1, Qt::AlignVCenter);
        m_layout->addWidget(m_appBar);
    } else {
        m_layout->setContentsMargins(kFeedbackPadding, 0, kFeedbackPadding, 0);
        m_backButton->setObjectName(QStringLiteral("feedback-back-button"));
    }
    m_backButton->setVisible(m_backVisible);
}

void PageScaffold::setTitle(const QString& title)
{
    if (m_title) {
        m_title->setDisplayText(title);
    }
}

QString PageScaffold::title() const
{
    // A feedback page has no label, so its title is empty even when one was given to the
    // constructor.
    return m_title ? m_title->text() : QString();
}

void PageScaffold::setBackVisible(bool visible)
{
    // Kept apart from the button, whose isVisible() is false as long as the page itself is not
    // shown.
    m_backVisible = visible;
    m_backButton->setVisible(visible);
}

bool PageScaffold::isBackVisible() const
{
    return m_backVisible;
}

void PageScaffold::addAction(QWidget* action)
{
    // On a feedback page the action is neither placed nor given a new parent.
    if (m_barLayout && action) {
        m_barLayout->addWidget(action);
    }
}

void PageScaffold::setBody(QWidget* body)
{
    if (body == m_body) {
        return;
    }
    if (m_body) {
        m_layout->removeWidget(m_body);
        delete m_body;
    }
    m_body = body;
    if (!body) {
        return;
    }
    if (m_frame == Frame::appBar) {
        m_layout->addWidget(body, 1);
    } else {
        // No stretch and a centre alignment let the body keep its own size instead of filling the
        // page.
        m_layout->addWidget(body, 0, Qt::AlignCenter);
        // A newly added child lies above its older siblings, so the button has to be raised over
        // the body again.
        placeFloatingBack();
    }
}

void PageScaffold::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
}

void PageScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_frame == Frame::feedback) {
        placeFloatingBack();
    }
}

void PageScaffold::placeFloatingBack()
{
    // From right to left the start is the right edge: on a page 800 wide, a button 40 wide goes to
    // 800 - 12 - 40 = 748.
    const int x = layoutDirection() == Qt::RightToLeft
                      ? width() - kFloatingBackStart - m_backButton->width()
                      : kFloatingBackStart;
    m_backButton->move(x, kFloatingBackTop);
    m_backButton->raise();
}
