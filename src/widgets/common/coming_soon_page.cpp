#include "widgets/common/coming_soon_page.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/page_app_bar.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A tonal circle with the hourglass glyph.
class ComingSoonIcon final : public QWidget {
public:
    explicit ComingSoonIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(88, 88);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        painter.drawEllipse(rect());
        appIcons::paint(painter, rect(), appIcons::timerSand, scheme.onSecondaryContainer, 40);
    }
};

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

ComingSoonPage::ComingSoonPage(const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    m_appBar = new PageAppBar(title, this);
    connect(m_appBar, &PageAppBar::backRequested, this, &ComingSoonPage::backRequested);

    auto* column = new QWidget(this);
    column->setMaximumWidth(420);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 24, 24, 24);
    columnLayout->setSpacing(12);
    m_icon = new ComingSoonIcon(column);
    m_headline = new QLabel(title + QStringLiteral("即将推出"), column);
    m_headline->setObjectName(QStringLiteral("coming-soon-headline"));
    m_message = new QLabel(QStringLiteral("这部分功能正在开发中，敬请期待。"), column);
    m_message->setObjectName(QStringLiteral("coming-soon-message"));
    m_details = new QLabel(column);
    m_details->setObjectName(QStringLiteral("coming-soon-details"));
    m_details->hide();
    for (QLabel* label : {m_headline, m_message, m_details}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    columnLayout->addWidget(m_icon, 0, Qt::AlignHCenter);
    columnLayout->addSpacing(8);
    columnLayout->addWidget(m_headline);
    columnLayout->addWidget(m_message);
    columnLayout->addWidget(m_details);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addStretch(1);
    layout->addWidget(column, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    applyStyle();
}

void ComingSoonPage::setDetails(const QString& details)
{
    m_details->setText(details);
    m_details->setVisible(!details.trimmed().isEmpty());
}

void ComingSoonPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
}

void ComingSoonPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyStyle();
    }
}

void ComingSoonPage::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_headline->setFont(PelorandThemeContext::font(this, TextRole::titleLarge));
    setTextColor(m_headline, scheme.onSurface);
    m_message->setFont(PelorandThemeContext::font(this, TextRole::bodyLarge));
    setTextColor(m_message, scheme.onSurfaceVariant);
    m_details->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_details, scheme.onSurfaceVariant);
}
