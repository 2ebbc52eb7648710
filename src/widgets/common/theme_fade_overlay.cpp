#include "widgets/common/theme_fade_overlay.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWindow>

#include <cstring>

namespace {

// How long the memory of a fade's picture is kept for the next fade once it has ended.
constexpr int kKeepPictureMs = 10000;

// The memory of the last fade's picture, kept for a while. A picture of the window is megabytes
// of new memory, and the first write into new memory costs far more than the copy itself (each
// page is mapped as it is first touched): a reader switching light and dark back and forth, or
// a theme change right after another, copies into the memory of the last picture instead.
class KeptPicture final : public QObject {
public:
    static KeptPicture* instance()
    {
        static QPointer<KeptPicture> kept;
        if (!kept && QCoreApplication::instance() && !QCoreApplication::closingDown()) {
            kept = new KeptPicture(QCoreApplication::instance());
        }
        return kept;
    }

    // The kept picture when it has this size and format, else a new one; its pixels are to be
    // overwritten.
    QImage take(const QSize& size, QImage::Format format)
    {
        QImage picture;
        std::swap(picture, m_picture);
        m_release.stop();
        if (picture.size() == size && picture.format() == format) {
            return picture;
        }
        return QImage(size, format);
    }

    void keep(QImage picture)
    {
        m_picture = std::move(picture);
        m_release.start();
    }

private:
    explicit KeptPicture(QObject* parent)
        : QObject(parent)
    {
        m_release.setSingleShot(true);
        m_release.setInterval(kKeepPictureMs);
        connect(&m_release, &QTimer::timeout, this, [this] { m_picture = QImage(); });
    }

    QImage m_picture;
    QTimer m_release;
};

// What the widget shows on screen: its part of the window's last painted frame, when the
// window paints into an image (a copy costs a fraction of painting the widget again), else
// the widget painted once more.
QImage shownPicture(QWidget* widget)
{
    const QWidget* top = widget->window();
    const QWindow* handle = top->windowHandle();
    QBackingStore* store = widget->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    KeptPicture* kept = KeptPicture::instance();
    if (handle && handle->isExposed() && device && device->devType() == QInternal::Image && kept) {
        const auto* frame = static_cast<const QImage*>(device);
        const double ratio = frame->devicePixelRatio();
        const QRect area(widget->mapTo(top, QPoint()), widget->size());
        const QRect pixels(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)),
                           QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
        if (!pixels.isEmpty() && frame->rect().contains(pixels) && frame->depth() % 8 == 0) {
            QImage part = kept->take(pixels.size(), frame->format());
            if (part.isNull()) {
                // No memory for the picture: the fade is left out, the change still happens.
                return {};
            }
            const int pixelBytes = frame->depth() / 8;
            const size_t rowBytes = size_t(pixels.width()) * size_t(pixelBytes);
            uchar* row = part.bits();
            for (int y = 0; y < pixels.height(); ++y, row += part.bytesPerLine()) {
                std::memcpy(row, frame->constScanLine(pixels.y() + y) + pixels.x() * pixelBytes,
                            rowBytes);
            }
            part.setDevicePixelRatio(ratio);
            return part;
        }
    }
    return widget->grab().toImage();
}

} // namespace

ThemeFadeOverlay::ThemeFadeOverlay(QWidget* window)
    : QWidget(window)
    , m_before(shownPicture(window))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("theme-fade-overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    window->installEventFilter(this);

    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_opacity = value.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
}

ThemeFadeOverlay::~ThemeFadeOverlay()
{
    if (KeptPicture* kept = KeptPicture::instance()) {
        kept->keep(std::move(m_before));
    }
}

void ThemeFadeOverlay::start()
{
    show();
    raise();
    m_animation->start();
}

void ThemeFadeOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawImage(QRectF(rect()), m_before);
}

bool ThemeFadeOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The old picture no longer fits; end the fade at once.
        m_animation->stop();
        deleteLater();
    }
    return QWidget::eventFilter(watched, event);
}
