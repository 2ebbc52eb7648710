/*
 * Lays gifts out as square buttons in two rows and reports the one clicked. The static functions
 * work out geometry from a count and a size alone; relayout() feeds them the grid's own size on
 * every resize, sizes the rows widget and then places the tiles in it. Each tile fits its picture,
 * spinner and busy layer into whatever box it was given. A click travels from the tile through the
 * grid's handler to giftClicked, while setBusy() goes the other way, from the grid to its tiles.
 */
#include "widgets/gift/reply_gift_grid.h"

#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_theme_context.h"
#include "theme/state_layer.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/network_image_view.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPictureShare = 0.72;
constexpr int kMinPicture = 34;
constexpr int kMaxPicture = 56;
constexpr int kSpinnerSize = 18;
constexpr double kBusyOpacity = 0.62;

// Lies over a tile while a gift is being sent.
class TileBusyLayer final : public QWidget {
public:
    explicit TileBusyLayer(QWidget* parent)
        : QWidget(parent)
        , m_spinner(new CircularSpinner(kSpinnerSize, this))
    {
        m_spinner->setStrokeWidth(2.5);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        m_spinner->move((width() - kSpinnerSize) / 2, (height() - kSpinnerSize) / 2);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(PelorandThemeContext::colorScheme(this).surfaceContainerLowest,
                                   kBusyOpacity));
        painter.drawRoundedRect(QRectF(rect()), ReplyGiftTile::kRadius, ReplyGiftTile::kRadius);
    }

private:
    CircularSpinner* m_spinner;
};

// Rounds up, so the first row gets the odd gift: 5 gifts give 3 slots. No gifts still give 1,
// which keeps tileRects() from dividing by zero.
int slotsPerRow(int count)
{
    return std::max(1, (count + 1) / 2);
}

// Two rows and one gap fill the height: 136 gives (136 - 8) / 2 = 64. A height smaller than the
// gap gives 0, not a negative row.
int rowHeight(int height)
{
    return std::max(0, (height - ReplyGiftGrid::kGap) / 2);
}

} // namespace

ReplyGiftTile::ReplyGiftTile(ThreadGift gift, ImageLoader* images, QWidget* parent)
    : HoverButton(parent)
    , m_gift(std::move(gift))
{
    setObjectName(QStringLiteral("reply-gift-item-") + m_gift.giftId);
    setToolTip(QStringLiteral("礼物 ") + m_gift.giftId);
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const QUrl source(m_gift.icon);
    // When this test fails m_picture and m_pictureSpinner stay null, so the other methods check
    // them before use; a null picture also makes showsFallback() true.
    if (images && ImageLoader::isAllowedSource(source)) {
        m_picture = new NetworkImageView(*images, source, this);
        m_picture->setObjectName(QStringLiteral("reply-gift-icon-") + m_gift.giftId);
        // The picture lies over the middle of the button; clicks there have to reach the button
        // itself.
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pictureSpinner = new CircularSpinner(kSpinnerSize, this);
        m_pictureSpinner->setStrokeWidth(2.5);
        m_pictureSpinner->setVisible(m_picture->isLoading());
        // Until the size is known the picture fills the whole square; now placeChildren() can fit
        // it to its proportions.
        connect(m_picture, &NetworkImageView::imageSizeKnown, this, [this] {
            m_pictureSpinner->hide();
            placeChildren();
        });
        connect(m_picture, &NetworkImageView::loadFailed, this, [this] {
            m_pictureSpinner->hide();
            m_picture->hide();
            update();
        });
        // A failure inside the view's constructor comes before loadFailed is connected, so the
        // state is read here as well.
        if (m_picture->isBroken()) {
            m_picture->hide();
        }
    }
    m_busyLayer = new TileBusyLayer(this);
    m_busyLayer->hide();
}

// Takes 72 % of the tile, held between 34 and 56 but never more than the tile: 64 gives 46, 40
// gives 34 (not 29), 100 gives 56 (not 72), and 20 gives 20.
int ReplyGiftTile::pictureSide(int tileSide)
{
    const int share = int(std::lround(kPictureShare * tileSide));
    return std::min(tileSide, std::clamp(share, kMinPicture, kMaxPicture));
}

// Disabling stops the clicks and the hover tint; the separate flag is what isBusy() reports. The
// layer is raised so that it covers the picture and its spinner.
void ReplyGiftTile::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    m_busyLayer->setVisible(busy);
    m_busyLayer->raise();
}

bool ReplyGiftTile::showsFallback() const
{
    return !m_picture || m_picture->isBroken();
}

void ReplyGiftTile::resizeEvent(QResizeEvent*)
{
    placeChildren();
}

void ReplyGiftTile::placeChildren()
{
    const int side = pictureSide(std::min(width(), height()));
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    if (m_picture) {
        QRect box = square;
        if (const std::optional<QSizeF> natural = m_picture->imageSize()) {
            // Fitted into the square, never enlarged.
            QSizeF fitted = *natural;
            if (fitted.width() > side || fitted.height() > side) {
                fitted.scale(side, side, Qt::KeepAspectRatio);
            }
            // A very flat picture would round to no height: 1000 x 5 in a side of 46 becomes 46 x
            // 0.23, which is kept at 46 x 1.
            const QSize size = fitted.toSize().expandedTo(QSize(1, 1));
            // QRect::center() of an even-sided square lies one pixel short of the middle, which
            // the + 1 makes up for: a 46 square at 9 has its centre at 31, and 31 - 23 + 1 is 9
            // again.
            box = QRect(square.center().x() - size.width() / 2 + 1,
                        square.center().y() - size.height() / 2 + 1, size.width(), size.height());
        }
        m_picture->setGeometry(box);
    }
    if (m_pictureSpinner) {
        m_pictureSpinner->move(square.center().x() - kSpinnerSize / 2 + 1,
                               square.center().y() - kSpinnerSize / 2 + 1);
    }
    m_busyLayer->setGeometry(rect());
}

void ReplyGiftTile::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHigh);
    painter.drawRoundedRect(box, kRadius, kRadius);
    if (isEnabled() && (isDown() || isHovered())) {
        painter.setBrush(withAlpha(scheme.onSurface,
                                   isDown() ? stateLayer::pressOpacity : stateLayer::hoverOpacity));
        painter.drawRoundedRect(box, kRadius, kRadius);
    }
    if (showsFallback()) {
        const int side = pictureSide(std::min(width(), height()));
        appIcons::paint(painter, QRectF(rect()), appIcons::giftOutline, scheme.onSurfaceVariant,
                        side * 0.7);
    }
    if (hasKeyboardFocus()) {
        focusRing::paint(painter, QRectF(rect()), kRadius, scheme.primary);
    }
}

ReplyGiftGrid::ReplyGiftGrid(const QList<ThreadGift>& gifts, ImageLoader* images, QWidget* parent)
    : QScrollArea(parent)
    , m_rows(new QWidget)
{
    setObjectName(QStringLiteral("reply-gift-grid"));
    setFrameShape(QFrame::NoFrame);
    // The keyboard walks the tiles, not the area around them.
    setFocusPolicy(Qt::NoFocus);
    // relayout() alone decides the rows' size; a resizable widget would be fitted to the viewport
    // by the scroll area.
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewport()->setAutoFillBackground(false);
    setWidget(m_rows);
    // The scroll area paints the rows' background by default; the card shows through.
    m_rows->setAutoFillBackground(false);
    for (const ThreadGift& gift : gifts) {
        auto* tile = new ReplyGiftTile(gift, images, m_rows);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] {
            if (!tile->isBusy()) {
                Q_EMIT giftClicked(tile->gift());
            }
        });
        m_tiles.append(tile);
    }
}

void ReplyGiftGrid::setBusy(bool busy)
{
    for (ReplyGiftTile* tile : std::as_const(m_tiles)) {
        tile->setBusy(busy);
    }
}

QList<QRect> ReplyGiftGrid::tileRects(int count, QSize area)
{
    QList<QRect> rects;
    const int columns = slotsPerRow(count);
    const int rowH = rowHeight(area.height());
    const double slotW = std::max(0.0, double(area.width() - kGap * (columns - 1)) / columns);
    const int side = int(std::floor(std::min(slotW, double(rowH))));
    for (int index = 0; index < count; ++index) {
        const int row = index < columns ? 0 : 1;
        const int column = row == 0 ? index : index - columns;
        if (side <= 0) {
            // Keeps one entry per gift, since relayout() pairs boxes and tiles by index.
            rects.append(QRect());
            continue;
        }
        const double slotLeft = column * (slotW + kGap);
        const int slotTop = row * (rowH + kGap);
        rects.append(QRect(int(std::lround(slotLeft + (slotW - side) / 2)),
                           slotTop + (rowH - side) / 2, side, side));
    }
    return rects;
}

// Square slots set the least width: 20 gifts at height 136 need 10 * 64 + 9 * 8 = 712, which wins
// over a minWidth of 320. With 5 gifts the need is 208, so 320 stays.
int ReplyGiftGrid::rowsWidth(int count, int height, int minWidth)
{
    const int columns = slotsPerRow(count);
    return std::max(minWidth, columns * rowHeight(height) + kGap * (columns - 1));
}

QSize ReplyGiftGrid::sizeHint() const
{
    return {320, 2 * 64 + kGap};
}

QSize ReplyGiftGrid::minimumSizeHint() const
{
    return {0, 0};
}

void ReplyGiftGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

// Measures the grid itself, not the viewport, so showing the scroll bar does not change the input
// and a nested resize comes to the same result. The first width decides whether to scroll; only
// then is the bar's height taken off and the width worked out again for the lower rows. With a bar
// 12 high, 20 gifts at height 136 go from 712 to 10 * 58 + 72 = 652.
void ReplyGiftGrid::relayout()
{
    const int count = int(m_tiles.size());
    int rowsHeight = height();
    int width = rowsWidth(count, rowsHeight, this->width());
    const bool scrolls = width > this->width();
    if (scrolls) {
        rowsHeight = std::max(0, height() - horizontalScrollBar()->sizeHint().height());
        width = rowsWidth(count, rowsHeight, this->width());
    }
    setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_rows->resize(width, rowsHeight);
    const QList<QRect> rects = tileRects(count, m_rows->size());
    for (int index = 0; index < count; ++index) {
        ReplyGiftTile* tile = m_tiles.at(index);
        tile->setGeometry(rects.at(index));
        tile->setVisible(!rects.at(index).isEmpty());
    }
}

// With something to scroll, the horizontal bar gets the event, so a plain vertical wheel moves the
// rows sideways. Otherwise the event is ignored and passes on to the parent.
void ReplyGiftGrid::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = horizontalScrollBar();
    if (bar->maximum() > 0) {
        QCoreApplication::sendEvent(bar, event);
        return;
    }
    event->ignore();
}
