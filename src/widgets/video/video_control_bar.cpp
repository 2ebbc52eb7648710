/*
 * Builds the control row of a playing video out of self-painted buttons and two sliders, without
 * touching the engine: clicks and drags leave as signals, and the setters bring the playback state
 * back in. A slider emits moved at each step and released at the end of a gesture; the volume
 * follows the first, a seek waits for the second. Position and duration are kept here in
 * milliseconds, while the seek bar holds just their ratio. Incoming positions are dropped while
 * the seek handle is held, so the handle and the time label stay with the user.
 */
#include "widgets/video/video_control_bar.h"

#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/video/video_frame_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kButtonSize = 32;
constexpr int kIconSize = 20;
constexpr int kSliderHeight = 24;
constexpr double kTrackHeight = 4;
// Also the margin at both ends of the track, so the handle's disc stays inside the slider at 0 and
// at 1.
constexpr double kHandleRadius = 6;

} // namespace

VideoControlButton::VideoControlButton(appIcons::Glyph glyph, const QString& tooltip,
                                       QWidget* parent)
    : HoverButton(parent)
    , m_glyph(glyph)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kButtonSize, kButtonSize);
}

void VideoControlButton::setGlyph(appIcons::Glyph glyph, const QString& tooltip)
{
    m_glyph = glyph;
    setToolTip(tooltip);
    update();
}

QSize VideoControlButton::sizeHint() const
{
    return {kButtonSize, kButtonSize};
}

void VideoControlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel in from each edge keeps the antialiased circle within the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isDown() || isHovered() || hasKeyboardFocus()) {
        painter.setPen(Qt::NoPen);
        // Pressed wins over hovered: about 24% white (61 of 255) against 14% (36).
        painter.setBrush(QColor(255, 255, 255, isDown() ? 61 : 36));
        painter.drawEllipse(box);
    }
    if (hasKeyboardFocus()) {
        focusRing::paintRound(painter, box, Qt::white);
    }
    appIcons::paint(painter, box, m_glyph, Qt::white, kIconSize);
}

VideoSlider::VideoSlider(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kSliderHeight);
}

QSize VideoSlider::sizeHint() const
{
    return {120, kSliderHeight};
}

// Emits nothing, unlike moveTo, so a value set from the playback state cannot come back as a user
// request.
void VideoSlider::setValue(double value)
{
    // Positions keep arriving during a drag; taking them would pull the handle away from the
    // pointer.
    if (m_dragging) {
        return;
    }
    value = std::clamp(value, 0.0, 1.0);
    if (value != m_value) {
        m_value = value;
        update();
    }
}

// Maps a pointer x to a fraction of the track, which starts and ends one handle radius inside the
// widget. At width 120 the span is 108, so x = 60 gives 54 / 108 = 0.5, while x up to 6 gives 0
// and x from 114 gives 1. A widget too narrow to have a track gives 0 rather than dividing by
// zero.
double VideoSlider::valueAt(double x) const
{
    const double span = width() - 2 * kHandleRadius;
    return span <= 0 ? 0.0 : std::clamp((x - kHandleRadius) / span, 0.0, 1.0);
}

// The path of every user change, by mouse or key. It sets the value directly because setValue
// refuses changes during a drag.
void VideoSlider::moveTo(double value)
{
    m_value = std::clamp(value, 0.0, 1.0);
    update();
    Q_EMIT moved(m_value);
}

void VideoSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Set before moveTo, so that a setValue made in answer to moved is already ignored.
    m_dragging = true;
    moveTo(valueAt(event->position().x()));
}

void VideoSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        moveTo(valueAt(event->position().x()));
    }
}

void VideoSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the signals go out, so that listeners answering them can set the value again.
    // The last moved comes before released, and both carry the same fraction.
    m_dragging = false;
    moveTo(valueAt(event->position().x()));
    Q_EMIT released(m_value);
}

// Left and Right step by a twentieth, and each key press is a complete gesture: moved, then
// released. On the seek bar of a 200 s video one press therefore seeks by 10 s. moveTo clamps the
// step at the ends.
void VideoSlider::keyPressEvent(QKeyEvent* event)
{
    const double step = event->key() == Qt::Key_Right  ? 0.05
                        : event->key() == Qt::Key_Left ? -0.05
                                                       : 0;
    if (step == 0) {
        // Other keys go on to the parent, which may have its own use for them.
        QWidget::keyPressEvent(event);
        return;
    }
    moveTo(m_value + step);
    Q_EMIT released(m_value);
}

void VideoSlider::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double y = height() / 2.0;
    const double left = kHandleRadius;
    const double right = width() - kHandleRadius;
    // The inverse of valueAt, so the handle is drawn under the pointer that set it.
    const double at = left + (right - left) * m_value;
    painter.setPen(Qt::NoPen);
    // White rather than the scheme's on-surface: the bar always lies on dark video.
    painter.setBrush(QColor(255, 255, 255, 72));
    painter.drawRoundedRect(QRectF(left, y - kTrackHeight / 2, right - left, kTrackHeight), 2, 2);
    painter.setBrush(s.primary);
    painter.drawRoundedRect(QRectF(left, y - kTrackHeight / 2, at - left, kTrackHeight), 2, 2);
    if (hasFocus()) {
        painter.setBrush(withAlpha(s.primary, 0.35));
        // The focus halo is 20 across and fits the slider's height of 24. It is drawn before the
        // handle so that the handle stays solid on top.
        painter.drawEllipse(QPointF(at, y), kHandleRadius + 4, kHandleRadius + 4);
    }
    painter.setBrush(s.primary);
    painter.drawEllipse(QPointF(at, y), kHandleRadius, kHandleRadius);
}

VideoControlBar::VideoControlBar(QWidget* parent)
    : QWidget(parent)
    , m_playPause(new VideoControlButton(appIcons::play, QStringLiteral("播放"), this))
    , m_seek(new VideoSlider(this))
    , m_time(new QLabel(this))
    , m_mute(new VideoControlButton(appIcons::volumeHigh, QStringLiteral("静音"), this))
    , m_volume(new VideoSlider(this))
    , m_fullWindow(new VideoControlButton(appIcons::fullscreen, QStringLiteral("全窗口"), this))
    , m_options(new VideoControlButton(appIcons::dotsVertical, QStringLiteral("更多"), this))
{
    m_playPause->setObjectName(QStringLiteral("video-play-pause"));
    m_seek->setObjectName(QStringLiteral("video-seek-bar"));
    m_time->setObjectName(QStringLiteral("video-time"));
    m_mute->setObjectName(QStringLiteral("video-mute"));
    m_volume->setObjectName(QStringLiteral("video-volume"));
    m_fullWindow->setObjectName(QStringLiteral("video-full-window"));
    m_options->setObjectName(QStringLiteral("video-options"));

    m_time->setFont(PelorandThemeContext::font(this, TextRole::labelMedium));
    QPalette palette = m_time->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_time->setPalette(palette);
    m_volume->setFixedWidth(64);
    // Shows full volume until setVolume brings the real one; no signal goes out.
    m_volume->setValue(1.0);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 12, 6, 4);
    row->setSpacing(4);
    row->addWidget(m_playPause);
    // The only stretching item: the seek bar takes whatever width the others leave.
    row->addWidget(m_seek, 1);
    row->addSpacing(4);
    row->addWidget(m_time);
    row->addSpacing(4);
    row->addWidget(m_mute);
    row->addWidget(m_volume);
    row->addWidget(m_fullWindow);
    row->addWidget(m_options);

    connect(m_playPause, &QAbstractButton::clicked, this, &VideoControlBar::playPauseClicked);
    connect(m_mute, &QAbstractButton::clicked, this, &VideoControlBar::muteClicked);
    connect(m_fullWindow, &QAbstractButton::clicked, this, &VideoControlBar::fullWindowClicked);
    connect(m_options, &QAbstractButton::clicked, this, &VideoControlBar::optionsClicked);
    // The time follows the handle while it is dragged; the video seeks when it is let go.
    connect(m_seek, &VideoSlider::moved, this, [this](double value) {
        // With a duration of 200000 ms, a handle at 0.25 gives 50000 ms, and the label reads "0:50
        // / 3:20".
        m_position = qint64(value * double(m_duration));
        updateTime();
    });
    // While the duration is still 0, the requested position is 0 wherever the handle is.
    connect(m_seek, &VideoSlider::released, this,
            [this](double value) { Q_EMIT seekRequested(qint64(value * double(m_duration))); });
    // The volume needs no released: it is requested at each step, so the change is heard during
    // the drag.
    connect(m_volume, &VideoSlider::moved, this, &VideoControlBar::volumeRequested);
    updateTime();
}

void VideoControlBar::setPlaying(bool playing)
{
    m_playPause->setGlyph(playing ? appIcons::pause : appIcons::play,
                          playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

void VideoControlBar::setPosition(qint64 positionMs)
{
    // Returns before m_position is touched, because during a drag that field holds the position
    // under the handle.
    if (m_seek->isDragging()) {
        return;
    }
    m_position = std::max<qint64>(0, positionMs);
    // Without a known duration there is no fraction to show, so the handle rests at the start.
    m_seek->setValue(m_duration > 0 ? double(m_position) / double(m_duration) : 0.0);
    updateTime();
}

void VideoControlBar::setDuration(qint64 durationMs)
{
    m_duration = std::max<qint64>(0, durationMs);
    // The same position is another fraction of the new duration, so it is applied again. This also
    // lets a position arrive before the duration: 30000 ms sits at 0 until a duration of 60000 ms
    // moves the handle to 0.5.
    setPosition(m_position);
}

// Muted sound shows as an empty slider, and unmuting brings back the volume passed in. The
// crossed-out icon stands for silence from either cause, while the tooltip follows the mute state
// alone.
void VideoControlBar::setVolume(double volume, bool muted)
{
    m_volume->setValue(muted ? 0.0 : volume);
    m_mute->setGlyph(muted || volume <= 0 ? appIcons::volumeOff : appIcons::volumeHigh,
                     muted ? QStringLiteral("取消静音") : QStringLiteral("静音"));
}

void VideoControlBar::setFullWindow(bool fullWindow)
{
    m_fullWindow->setGlyph(fullWindow ? appIcons::fullscreenExit : appIcons::fullscreen,
                           fullWindow ? QStringLiteral("退出全窗口") : QStringLiteral("全窗口"));
}

void VideoControlBar::setBottomCornerRadius(double radius)
{
    m_bottomRadius = radius;
    update();
}

// Cuts off fractions of a second and treats negative times as 0. Minutes are padded only behind an
// hour: 65000 ms gives "1:05", and 3725000 ms is 3725 s, so hours = 1, minutes = 62 % 60 = 2,
// seconds = 5 and the text is "1:02:05".
QString VideoControlBar::formatTime(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? QString::number(seconds / 60 % 60).rightJustified(2, u'0')
                           : QString::number(seconds / 60))
            .arg(QString::number(seconds % 60).rightJustified(2, u'0'));
    return hours > 0 ? QString::number(hours) + u':' + minutesAndSeconds : minutesAndSeconds;
}

QString VideoControlBar::timeText() const
{
    return m_time->text();
}

void VideoControlBar::updateTime()
{
    m_time->setText(formatTime(m_position) + QStringLiteral(" / ") + formatTime(m_duration));
}

void VideoControlBar::paintEvent(QPaintEvent*)
{
    // A shade that keeps the white controls readable on any picture.
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    // From clear at the top to 60% black (153 of 255) at the bottom edge, so the bar has no
    // visible upper border.
    shade.setColorAt(1, QColor(0, 0, 0, 153));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedBoxPath(QRectF(rect()), 0, m_bottomRadius), shade);
}
