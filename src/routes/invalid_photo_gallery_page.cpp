#include "routes/invalid_photo_gallery_page.h"

#include "router/app_navigation_extensions.h"
#include "router/router.h"
#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/page_app_bar.h"
#include "widgets/navigation/glyph_icon.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

InvalidPhotoGalleryPage::InvalidPhotoGalleryPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("invalid-photo-gallery-page"));
    m_appBar = new PageAppBar(QStringLiteral("图片预览"), this);
    connect(m_appBar, &PageAppBar::backRequested, this,
            [this] { AppNavigationExtensions::popOrGoThreadList(this); });

    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 24, 24, 24);
    columnLayout->setSpacing(12);
    auto* icon = new GlyphIcon(
        appIcons::imageBrokenVariant, 40,
        [](const ColorScheme& scheme) { return scheme.onSurfaceVariant; }, column);
    m_messageLabel = new QLabel(QStringLiteral("缺少可预览的图片，无法打开图库。"), column);
    m_messageLabel->setObjectName(QStringLiteral("invalid-photo-gallery-message"));
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    auto* home = new QPushButton(QStringLiteral("返回首页"), column);
    home->setObjectName(QStringLiteral("invalid-photo-gallery-home-button"));
    home->setCursor(Qt::PointingHandCursor);
    setButtonVariant(home, ButtonVariant::filled);
    connect(home, &QPushButton::clicked, this,
            [this] { AppNavigationExtensions::goThreadList(this); });
    columnLayout->addWidget(icon, 0, Qt::AlignHCenter);
    columnLayout->addWidget(m_messageLabel);
    columnLayout->addSpacing(12);
    columnLayout->addWidget(home, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addStretch(1);
    layout->addWidget(column, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    applyStyle();
}

void InvalidPhotoGalleryPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const Router* router = Router::of(this);
    m_appBar->setBackVisible(router && router->canPop());
}

void InvalidPhotoGalleryPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
}

void InvalidPhotoGalleryPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyStyle();
    }
}

void InvalidPhotoGalleryPage::applyStyle()
{
    m_messageLabel->setFont(PelorandThemeContext::font(this, TextRole::bodyLarge));
    QPalette palette = m_messageLabel->palette();
    palette.setColor(QPalette::WindowText, PelorandThemeContext::colorScheme(this).onSurface);
    m_messageLabel->setPalette(palette);
}
