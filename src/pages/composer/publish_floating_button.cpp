/*
 * Draws a filled button whose leading icon gives way to a spinner while it is busy. The spinner is
 * a child widget laid over the icon's place, and updateIcon picks the icon and colours from the
 * busy state, the enabled state and the theme. It runs again whenever one of these changes.
 */
#include "pages/composer/publish_floating_button.h"

#include "theme/app_icons.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/circular_spinner.h"

#include <QEvent>

namespace {

constexpr int kPublishIconSize = 18;
constexpr int kPublishPaddingStart = 16;

} // namespace

PublishFloatingButton::PublishFloatingButton(QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("create_thread_publish_button"));
    setButtonVariant(this, ButtonVariant::filled);
    setFixedHeight(buttonHeight);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(kPublishIconSize, kPublishIconSize));
    m_spinner = new CircularSpinner(kPublishIconSize, this);
    m_spinner->setStrokeWidth(2);
    m_spinner->hide();
    updateIcon();
}

void PublishFloatingButton::setBusy(bool busy)
{
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    m_spinner->setVisible(busy);
    updateIcon();
}

void PublishFloatingButton::updateIcon()
{
    if (m_busy) {
        // An empty icon of the same size keeps the label where it was.
        QPixmap blank(kPublishIconSize, kPublishIconSize);
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
        m_spinner->setColor(PelorandThemeContext::colorScheme(this).onPrimary);
        return;
    }
    // Enabled, the arrow takes the colour meant for the filled surface; disabled, the general text
    // colour at 38 percent opacity.
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QColor ink = isEnabled() ? scheme.onPrimary : scheme.onSurface;
    if (!isEnabled()) {
        ink.setAlphaF(0.38f);
    }
    setIcon(appIcons::icon(appIcons::send, ink, kPublishIconSize));
}

void PublishFloatingButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // Centred on the button's actual height: at 56 the top is (56 - 18) / 2 = 19, at 40 it is 11.
    m_spinner->move(kPublishPaddingStart, (height() - kPublishIconSize) / 2);
}

void PublishFloatingButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // The icon is a picture drawn in a fixed colour, so Qt does not recolour it on its own as
    // intended here; it has to be drawn again.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        updateIcon();
    }
}
