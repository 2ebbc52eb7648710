#include "routes/route_error_page.h"

#include "router/app_navigation_extensions.h"
#include "router/router.h"
#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "widgets/common/page_app_bar.h"
#include "widgets/navigation/glyph_icon.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

RouteErrorPage::RouteErrorPage(const QString& message, const std::optional<QString>& details,
                               QWidget* parent)
    : QWidget(parent)
    , m_details(details)
{
    setObjectName(QStringLiteral("route-error-page"));
    m_appBar = new PageAppBar(title(), this);
    connect(m_appBar, &PageAppBar::backRequested, this,
            [this] { AppNavigationExtensions::popOrGoThreadList(this); });

    auto* column = new QWidget(this);
    column->setMaximumWidth(420);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 24, 24, 24);
    columnLayout->setSpacing(12);
    auto* icon = new GlyphIcon(
        appIcons::alertCircleOutline, 44, [](const ColorScheme& scheme) { return scheme.error; },
        column);
    icon->setObjectName(QStringLiteral("route-error-icon"));
    m_messageLabel = new QLabel(message, column);
    m_messageLabel->setObjectName(QStringLiteral("route-error-message"));
    m_detailsLabel = new QLabel(details.value_or(QString()), column);
    m_detailsLabel->setObjectName(QStringLiteral("route-error-details"));
    m_detailsLabel->setVisible(details && !text::trimmed(*details).isEmpty());
    m_detailsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {m_messageLabel, m_detailsLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    m_homeButton = new QPushButton(QStringLiteral("返回首页"), column);
    m_homeButton->setObjectName(QStringLiteral("route-error-home-button"));
    m_homeButton->setCursor(Qt::PointingHandCursor);
    setButtonVariant(m_homeButton, ButtonVariant::filled);
    connect(m_homeButton, &QPushButton::clicked, this,
            [this] { AppNavigationExtensions::goThreadList(this); });

    columnLayout->addWidget(icon, 0, Qt::AlignHCenter);
    columnLayout->addSpacing(4);
    columnLayout->addWidget(m_messageLabel);
    columnLayout->addWidget(m_detailsLabel);
    columnLayout->addSpacing(12);
    columnLayout->addWidget(m_homeButton, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addStretch(1);
    layout->addWidget(column, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    applyStyle();
}

QString RouteErrorPage::message() const
{
    return m_messageLabel->text();
}

void RouteErrorPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const Router* router = Router::of(this);
    m_appBar->setBackVisible(router && router->canPop());
}

void RouteErrorPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
}

void RouteErrorPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyStyle();
    }
}

void RouteErrorPage::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QFont bold = PelorandThemeContext::font(this, TextRole::titleMedium);
    bold.setWeight(QFont::Bold);
    m_messageLabel->setFont(bold);
    setTextColor(m_messageLabel, scheme.onSurface);
    m_detailsLabel->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_detailsLabel, scheme.onSurfaceVariant);
}
