/*
 * Paints the still poster of a video that is not playing yet and holds its round action in the
 * middle. The poster loads the cover once, in its constructor, and draws a placeholder until it
 * arrives or for good when there is none. The action changes size, tooltip, cursor and focus with
 * its state, and passes on presses and keys it cannot use. Since its size varies, the poster
 * centres it again after each state change as well as after each resize.
 */
#include "widgets/video/video_poster_view.h"

#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/video/video_frame_view.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

VideoPosterAction::VideoPosterAction(QWidget* parent)
    : HoverButton(parent)
    , m_spinner(new CircularSpinner(kSpinnerSize, this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The spinner covers the middle of the action; without this it would receive the mouse events
    // meant for the action.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needs the spinner to exist, since it sets the spinner's visibility.
    setState(false, false);
}

void VideoPosterAction::setState(bool playable, bool loading)
{
    m_playable = playable;
    m_loading = loading;
    m_spinner->setVisible(loading);
    // The side is 34 + 2 * 8 = 50 with an icon and 24 + 2 * 18 = 60 with the spinner.
    const int side = loading ? kLoadingSize : kButtonSize;
    setFixedSize(side, side);
    setToolTip(loading    ? QString()
               : playable ? QStringLiteral("播放视频")
                          : QStringLiteral("视频暂不可播放"));
    setCursor(takesTaps() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // An action that takes no taps must not be a stop for the Tab key either.
    setFocusPolicy(takesTaps() ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

QSize VideoPosterAction::sizeHint() const
{
    const int side = m_loading ? kLoadingSize : kButtonSize;
    return {side, side};
}

void VideoPosterAction::resizeEvent(QResizeEvent* event)
{
    HoverButton::resizeEvent(event);
    // The spinner is a child of fixed size, so it has to be moved whenever the circle around it
    // changes.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

// Without a video, and while loading, the action takes no taps.
void VideoPosterAction::mousePressEvent(QMouseEvent* event)
{
    if (takesTaps()) {
        HoverButton::mousePressEvent(event);
    } else {
        // An ignored event travels on to the parent widget, so a click on an idle action acts like
        // one on the poster around it.
        event->ignore();
    }
}

void VideoPosterAction::mouseReleaseEvent(QMouseEvent* event)
{
    if (takesTaps()) {
        HoverButton::mouseReleaseEvent(event);
    } else {
        event->ignore();
    }
}

void VideoPosterAction::keyPressEvent(QKeyEvent* event)
{
    if (takesTaps()) {
        HoverButton::keyPressEvent(event);
    } else {
        event->ignore();
    }
}

void VideoPosterAction::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    if (m_loading) {
        painter.setBrush(QColor(0, 0, 0, 92));
        painter.drawEllipse(box);
        // The spinner child draws itself on this disc; no icon, hover or focus ring belongs to the
        // loading state.
        return;
    }
    QColor fill = m_playable ? QColor(0, 0, 0, 140) : withAlpha(s.surfaceContainerHighest, 0.92);
    if (takesTaps() && (isDown() || isHovered())) {
        // The hover and press tint is mixed into the fill instead of painted over it, so the disc
        // is drawn once.
        fill = blendOver(fill, Qt::white, stateLayer::opacity(isDown()));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box);
    if (hasKeyboardFocus()) {
        focusRing::paintRound(painter, QRectF(rect()), Qt::white);
    }
    appIcons::paint(painter, box, m_playable ? appIcons::play : appIcons::informationOutline,
                    Qt::white, kIconSize);
}

VideoPosterView::VideoPosterView(ImageLoader* loader, std::optional<QUrl> cover, QWidget* parent)
    : QWidget(parent)
    , m_action(new VideoPosterAction(this))
    , m_hasCoverUrl(cover.has_value())
{
    // No cover at all is not an error: m_broken stays false, and painting tells the two cases
    // apart by m_hasCoverUrl.
    if (!cover) {
        return;
    }
    if (!loader) {
        // With an address but nothing to load it, the poster shows the broken-picture mark instead
        // of waiting forever.
        m_broken = true;
        return;
    }
    loader->load(*cover, this, [this](const ImageLoadResult& result) {
        if (result.isBroken()) {
            m_broken = true;
        } else {
            m_cover = result.image->image;
        }
        update();
    });
}

void VideoPosterView::setActionState(bool playable, bool loading)
{
    m_action->setState(playable, loading);
    // setState resizes the action from its top left corner. In a poster 320 wide its x has to go
    // from 135 at size 50 to 130 at size 60 to stay centred.
    m_action->move((width() - m_action->width()) / 2, (height() - m_action->height()) / 2);
}

void VideoPosterView::setTopCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void VideoPosterView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_action->move((width() - m_action->width()) / 2, (height() - m_action->height()) / 2);
}

void VideoPosterView::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    // Only the top corners are rounded; the bottom edge stays square.
    painter.setClipPath(roundedBoxPath(box, m_radius, 0));
    if (!m_cover.isNull()) {
        // Cover the box, cut evenly at the sides that overflow.
        const QSizeF covered =
            QSizeF(m_cover.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // The offsets are zero or negative, and the clip cuts what sticks out. A cover of 400 x
        // 400 in a box of 320 x 180 grows to fill 320 x 320 and starts at y = -70, losing 70 at
        // the top and 70 at the bottom.
        const QRectF target((box.width() - covered.width()) / 2,
                            (box.height() - covered.height()) / 2, covered.width(),
                            covered.height());
        painter.drawImage(target, m_cover);
    } else {
        painter.fillRect(box, s.surfaceContainerHighest);
        // Three cases without a picture: no address shows the video icon, a failed load the broken
        // picture, and a load still running just the plain fill.
        if (!m_hasCoverUrl) {
            appIcons::paint(painter, box, appIcons::video, s.onSurfaceVariant, 48);
        } else if (m_broken) {
            appIcons::paint(painter, box, appIcons::imageBrokenVariant, s.onSurfaceVariant, 40);
        }
    }
    // Lies over the cover and the placeholder alike; the action is a child widget and is painted
    // above it.
    QLinearGradient shade(0, 0, 0, box.height());
    shade.setColorAt(0, QColor(0, 0, 0, 20));
    shade.setColorAt(1, QColor(0, 0, 0, 89));
    painter.fillRect(box, shade);
}
