/*
 * Centres its content on a surface-coloured page and floats a back button over the top corner
 * where reading starts. The button stays outside the layout, so it takes no room from the content
 * and resizeEvent() has to place it by hand. Its clicks go out as backRequested().
 */
#include "widgets/common/fullscreen_feedback_scaffold.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/tonal_icon_button.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kBackButtonStart = 12;
constexpr int kBackButtonTop = 8;

} // namespace

FullscreenFeedbackScaffold::FullscreenFeedbackScaffold(QWidget* content, QWidget* parent,
                                                       const QString& backTooltip,
                                                       const QMargins& contentPadding)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("fullscreen-feedback-scaffold"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentPadding);
    layout->addWidget(content, 0, Qt::AlignCenter);

    m_backButton = new TonalIconButton(appIcons::arrowLeft, this);
    m_backButton->setObjectName(QStringLiteral("feedback-back-button"));
    m_backButton->setToolTip(backTooltip);
    m_backButton->setAccessibleName(backTooltip);
    connect(m_backButton, &QAbstractButton::clicked, this,
            &FullscreenFeedbackScaffold::backRequested);
    // Button and content are siblings; raised, the button stays visible and clickable where they
    // overlap.
    m_backButton->raise();
}

void FullscreenFeedbackScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Right to left, the same distance is kept from the right edge: a button of 40 in a width of
    // 800 goes to 748.
    const int x = layoutDirection() == Qt::RightToLeft
                      ? width() - kBackButtonStart - m_backButton->width()
                      : kBackButtonStart;
    m_backButton->move(x, kBackButtonTop);
    m_backButton->raise();
}

void FullscreenFeedbackScaffold::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
}
