/*
 * Lays out a reply's media in one row that scrolls sideways, the video first if there is one and
 * then the pictures in their order. Every item has the strip's height and a width derived from the
 * size of its picture. m_items holds the video as well, so with a video a picture's place there is
 * one higher than the index pictureTapped() reports.
 */
#include "widgets/mention/user_home_media_strip.h"

#include "theme/app_icons.h"
#include "widgets/common/rounded_cover_image.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace {

// The item's width for a picture of that size at the strip's height, within bounds.
int mediaItemWidth(int width, int height)
{
    // An unknown size gives a square item, and the early return also avoids a division by zero.
    if (width <= 0 || height <= 0) {
        return UserHomeMediaStrip::stripHeight;
    }
    // Keeps the proportions: a picture twice as wide as high comes to twice stripHeight, then the
    // limits apply. Very tall pictures stay at least 100 wide and panoramas at most 280. The
    // product is formed in double, so large sizes do not overflow an int.
    const double scaled = double(width) * UserHomeMediaStrip::stripHeight / double(height);
    return int(std::clamp(scaled, 100.0, 280.0));
}

// The play mark: a white triangle on a translucent black circle.
class PlayMark final : public QWidget {
public:
    explicit PlayMark(QWidget* parent)
        : QWidget(parent)
    {
        // Taps go through the mark to the cover under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A cover that failed shows its own video icon instead.
        const auto* cover = qobject_cast<const RoundedCoverImage*>(parentWidget());
        // Under any other kind of parent the cast gives null and the mark is drawn.
        if (cover && cover->showsFallback()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 120));
        painter.drawEllipse(QRectF(rect()));
        // The inset of 8 on each side leaves 28 of the 44, the size of the icon.
        appIcons::paint(painter, QRectF(rect()).adjusted(8, 8, -8, -8), appIcons::play, Qt::white,
                        28);
    }
};

} // namespace

UserHomeMediaStrip::UserHomeMediaStrip(ImageLoader* images, const std::optional<Video>& video,
                                       const QList<Picture>& pictures, QWidget* parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("user-home-reply-media"));
    // Room under the items for the sideways scroll bar.
    setFixedHeight(stripHeight + 14);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    if (video) {
        auto* item = new RoundedCoverImage(images, video->cover, appIcons::video, row);
        item->setObjectName(QStringLiteral("user-home-reply-video"));
        item->setRadius(8);
        // Without a cover the video's own size is ignored and the item is square.
        item->setFixedSize(video->cover.isEmpty() ? stripHeight
                                                  : mediaItemWidth(video->width, video->height),
                           stripHeight);
        item->setAccessibleName(QStringLiteral("视频"));
        auto* mark = new PlayMark(item);
        // Centred once by hand; the item's size is fixed, so the mark needs no later move.
        mark->move((item->width() - mark->width()) / 2, (stripHeight - mark->height()) / 2);
        layout->addWidget(item);
        m_items.append(item);
    }
    for (int index = 0; index < pictures.size(); ++index) {
        const Picture& picture = pictures.at(index);
        auto* item = new RoundedCoverImage(images, picture.url, appIcons::imageBrokenVariant, row);
        item->setObjectName(QStringLiteral("user-home-reply-picture-%1").arg(index));
        item->setRadius(8);
        item->setFixedSize(mediaItemWidth(picture.width, picture.height), stripHeight);
        // A picture without an address still takes its place but does not react to taps.
        item->setTappable(!picture.url.isEmpty());
        item->setAccessibleName(QStringLiteral("图片 %1").arg(index + 1));
        // The index is captured by value, so each item reports its own position in pictures.
        connect(item, &RoundedCoverImage::tapped, this,
                [this, index] { Q_EMIT pictureTapped(index); });
        layout->addWidget(item);
        m_items.append(item);
    }
    // The row is stretched to the viewport when it is narrower, and this takes the spare width so
    // the items stay on the left.
    layout->addStretch(1);
    m_scroll->setWidget(row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the background fill on for the widget it is given.
    row->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
}
