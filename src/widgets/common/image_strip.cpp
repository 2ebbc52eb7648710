/*
 * Places equally wide tiles on a row widget inside a scroll area and lays a gradient over the
 * right edge. A resize recomputes the tile width and with it the row's width, which changes the
 * scroll bar's range; the bar's signals then decide whether the fade shows. Taps come out as an
 * index into the sources.
 */
#include "widgets/common/image_strip.h"

#include "widgets/common/rounded_cover_image.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

class ImageStrip::Fade final : public QWidget {
public:
    explicit Fade(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("image-strip-right-fade"));
    }

    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        // Both ends share one colour, so only the opacity changes along the width.
        QColor clear = color;
        clear.setAlphaF(0);
        QColor solid = color;
        solid.setAlphaF(0.96);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, solid);
        painter.fillRect(rect(), gradient);
    }
};

ImageStrip::ImageStrip(ImageLoader* loader, const QList<QUrl>& sources, Measures measures,
                       QWidget* parent)
    : QWidget(parent)
    , m_measures(measures)
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_fade(new Fade(this))
{
    setFixedHeight(m_measures.height);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutTiles sizes the row itself, so the area must not resize it.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    // The area takes ownership of the row, which was made without a parent.
    m_scroll->setWidget(m_row);
    for (int i = 0; i < sources.size(); ++i) {
        const QUrl source = sources[i];
        auto* tile = new RoundedCoverImage(loader, source, appIcons::imageBrokenVariant, m_row);
        tile->setObjectName(QStringLiteral("image-strip-tile-%1").arg(i));
        tile->setRadius(m_measures.radius);
        // Read once, here: the strip does not withdraw the tap if the tile falls back later.
        if (!tile->showsFallback()) {
            tile->setTappable(true);
            connect(tile, &RoundedCoverImage::tapped, this, [this, i] { Q_EMIT tileTapped(i); });
        }
        m_tiles.append(tile);
    }
    m_fade->hide();
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ImageStrip::updateRightFade);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &ImageStrip::updateRightFade);
    layoutTiles();
}

void ImageStrip::setFadeColor(const QColor& color)
{
    m_fade->color = color;
    m_fade->update();
}

int ImageStrip::tileWidth() const
{
    const int share = int(m_measures.tileShare * width());
    // With the default measures a width of 200 gives 144. The minimum must not exceed the maximum,
    // as std::clamp requires.
    return std::clamp(share, m_measures.minTileWidth, m_measures.maxTileWidth);
}

QSize ImageStrip::sizeHint() const
{
    // The width at which the share reaches the maximum: 180 / 0.72 = 250. A tileShare of 0 would
    // divide by zero.
    const int width = int(std::ceil(m_measures.maxTileWidth / m_measures.tileShare));
    return {std::max(width, m_measures.minTileWidth), m_measures.height};
}

QSize ImageStrip::minimumSizeHint() const
{
    return {m_measures.minTileWidth, m_measures.height};
}

void ImageStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scroll->setGeometry(rect());
    m_fade->setGeometry(width() - kFadeWidth, 0, kFadeWidth, height());
    // Comes after the area has its new size, because the bar's range depends on the viewport's
    // width.
    layoutTiles();
}

void ImageStrip::layoutTiles()
{
    const int tile = tileWidth();
    int x = 0;
    for (QWidget* widget : std::as_const(m_tiles)) {
        widget->setGeometry(x, 0, tile, m_measures.height);
        x += tile + m_measures.gap;
    }
    // Takes off the gap added after the last tile: three tiles of 144 with gaps of 6 leave x at
    // 450, and the row is 444 wide. Without tiles this would be negative.
    const int total = m_tiles.isEmpty() ? 0 : x - m_measures.gap;
    m_row->resize(total, m_measures.height);
    updateRightFade();
}

void ImageStrip::updateRightFade()
{
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    // With a maximum of 244 the fade shows up to value 239 and is gone from 240 on.
    const bool show = m_tiles.size() > 1 && bar->maximum() > 0 && bar->value() < bar->maximum() - 4;
    if (show == m_showRightFade) {
        return;
    }
    m_showRightFade = show;
    m_fade->setVisible(show);
    m_fade->raise();
}
