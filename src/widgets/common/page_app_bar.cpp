/*
 * Lays out a bar of fixed height with a back button, a stretching title and actions, and paints
 * the surface behind them. A click on the button only comes out as backRequested(), which leaves
 * the navigation to the listener. The title's font and colour are set on the label itself, so
 * applyFonts() runs at construction and again when the palette or style changes.
 */
#include "widgets/common/page_app_bar.h"

#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/tonal_icon_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kHeight = 64;

} // namespace

PageAppBar::PageAppBar(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page-app-bar"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(12, 0, 16, 0);
    m_layout->setSpacing(12);

    m_backButton = new TonalIconButton(appIcons::arrowLeft, this);
    m_backButton->setObjectName(QStringLiteral("page-app-bar-back-button"));
    m_backButton->setToolTip(QStringLiteral("返回"));
    m_backButton->setAccessibleName(QStringLiteral("返回"));
    // A hidden button takes no room in the layout, so the title begins at the start until
    // setBackVisible(true).
    m_backButton->hide();
    connect(m_backButton, &QAbstractButton::clicked, this, &PageAppBar::backRequested);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("page-app-bar-title"));
    // Without this, a title that looks like markup would be shown as rich text.
    m_title->setTextFormat(Qt::PlainText);

    m_layout->addWidget(m_backButton);
    // The stretch gives the title the spare width and so pushes the actions to the end.
    m_layout->addWidget(m_title, 1);
    setFixedHeight(kHeight);
    applyFonts();
}

void PageAppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString PageAppBar::title() const
{
    return m_title->text();
}

void PageAppBar::setBackVisible(bool visible)
{
    m_backButton->setVisible(visible);
}

void PageAppBar::addAction(QWidget* action)
{
    m_layout->addWidget(action);
}

QSize PageAppBar::sizeHint() const
{
    return {QWidget::sizeHint().width(), kHeight};
}

void PageAppBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PelorandThemeContext::colorScheme(this).surface);
}

void PageAppBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // applyFonts() changes the label alone, so it does not bring this widget another palette
    // change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyFonts();
    }
}

void PageAppBar::applyFonts()
{
    m_title->setFont(PelorandThemeContext::font(this, TextRole::titleLarge));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, PelorandThemeContext::colorScheme(this).onSurface);
    m_title->setPalette(palette);
}
