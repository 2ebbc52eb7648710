/*
 * Builds the parts of the received gifts list: round pictures, the row for one gift, and the
 * footer under the rows. A round picture decides in its constructor whether it has a cached image,
 * waits for the loader or falls back to an icon; painting reads that outcome and keeps a scaled
 * copy. A row takes its texts and picture addresses from the item when built and has no setters,
 * so changed data needs a new row. The footer changes through setState, where loading outranks an
 * error and an error outranks a waiting page.
 */
#include "widgets/gift/reply_received_gift_row.h"

#include "services/media/image_loader.h"
#include "theme/pelorand_theme_context.h"
#include "utils/single_line_text.h"
#include "widgets/common/circular_spinner.h"
#include "widgets/common/clamped_label.h"
#include "widgets/common/cover_pixmap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kFallbackShare = 0.58;
constexpr int kAvatarSize = 30;
constexpr int kGiftSize = 28;
constexpr double kRowRadius = 16;
constexpr int kFooterSpinnerSize = 18;
// Below the last row while further pages wait.
constexpr int kGapHeight = 8;

} // namespace

RoundNetworkImage::RoundNetworkImage(ImageLoader* images, const QUrl& source, int diameter,
                                     appIcons::Glyph fallback, QWidget* parent)
    : QWidget(parent)
    , m_fallback(fallback)
{
    setFixedSize(diameter, diameter);
    // Without a usable source no request goes out, so the fallback must be chosen here: no later
    // callback would set it.
    if (!images || source.isEmpty() || !ImageLoader::isAllowedSource(source)) {
        m_broken = true;
        return;
    }
    // A cached picture is taken before the first paint, so such a row shows it at once without
    // passing through the empty disc.
    if (auto cached = images->cachedImage(source)) {
        m_image = std::move(cached);
        return;
    }
    // Until the answer comes both m_image and m_broken are unset, and paintEvent draws just the
    // plain disc: a slow picture does not flash the fallback icon first.
    images->load(source, this, [this](const ImageLoadResult& result) {
        m_image = result.isBroken() ? nullptr : result.image;
        m_broken = !m_image;
        // The scaled copy is checked by size alone, so it has to be dropped by hand when the image
        // behind it changes.
        m_shown = QPixmap();
        update();
    });
}

// Returns the picture scaled to the widget's device pixels, made again just when that size
// changes. A diameter of 30 at a pixel ratio of 1.5 gives a 45 x 45 target; moving to a screen
// with ratio 1 makes it 30 x 30. It dereferences m_image, so the caller must have checked it, as
// paintEvent does.
const QPixmap& RoundNetworkImage::shownPicture()
{
    const QSize target = (QSizeF(size()) * devicePixelRatioF()).toSize();
    if (m_shown.size() != target) {
        m_shown = coverPixmap(m_image->image, target);
    }
    return m_shown;
}

void RoundNetworkImage::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHighest);
    // The disc is drawn in each state: it is the placeholder while loading, the ground of the
    // icon, and what shows through a picture with transparent parts.
    painter.drawEllipse(circle);
    if (m_image && !m_image->image.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        const QPixmap& picture = shownPicture();
        // The source rectangle is in the pixmap's own pixels and the target in widget units, so a
        // 45-pixel copy lands on a 30-unit circle at full sharpness.
        painter.drawPixmap(circle, picture, QRectF(QPointF(0, 0), picture.size()));
    } else if (m_broken) {
        appIcons::paint(painter, circle, m_fallback, scheme.onSurfaceVariant,
                        width() * kFallbackShare);
    }
}

ReplyReceivedGiftRow::ReplyReceivedGiftRow(const ThreadGiftDetailItem& item, ImageLoader* images,
                                           QWidget* parent)
    : QWidget(parent)
    , m_avatar(new RoundNetworkImage(images, QUrl(item.giveHeader), kAvatarSize,
                                     appIcons::accountOutline, this))
    , m_name(new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this))
    , m_gift(new RoundNetworkImage(images, QUrl(item.giftIcon), kGiftSize, appIcons::giftOutline,
                                   this))
    , m_count(new ClampedLabel(TextRole::titleSmall, &ColorScheme::onSurface, 1, this))
{
    // Set before the two pictures are named, since their names are built from this one.
    setObjectName(QStringLiteral("reply-received-gift-item-") + item.giftId + QLatin1Char('-') +
                  item.givePuid);
    m_avatar->setObjectName(objectName() + QStringLiteral("-avatar"));
    m_gift->setObjectName(objectName() + QStringLiteral("-gift"));
    m_name->setWeight(QFont::Bold);
    m_name->setDisplayText(text::singleLine(item.giveName));
    m_count->setWeight(QFont::Bold);
    m_count->setDisplayText(QStringLiteral("x") + QString::number(item.giftNum));
    // The count keeps the width it asks for; the texts have the stretch, so a long giver name
    // gives way instead of the number.
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* gave = new ClampedLabel(TextRole::bodySmall, &ColorScheme::onSurfaceVariant, 1, this);
    gave->setDisplayText(QStringLiteral("送出了礼物"));

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(gave);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 14, 10);
    layout->setSpacing(0);
    layout->addWidget(m_avatar, 0, Qt::AlignVCenter);
    layout->addSpacing(8);
    layout->addLayout(texts, 1);
    layout->addSpacing(10);
    layout->addWidget(m_gift, 0, Qt::AlignVCenter);
    layout->addSpacing(6);
    layout->addWidget(m_count, 0, Qt::AlignVCenter);
    // Read back from the labels, so it has to follow the calls that fill them.
    setAccessibleName(m_name->text() + QStringLiteral(" 送出了礼物 ") + m_count->text());
}

QString ReplyReceivedGiftRow::giverName() const
{
    return m_name->text();
}

QString ReplyReceivedGiftRow::countText() const
{
    return m_count->text();
}

void ReplyReceivedGiftRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHigh);
    painter.drawRoundedRect(QRectF(rect()), kRowRadius, kRowRadius);
}

ReplyReceivedGiftFooter::ReplyReceivedGiftFooter(QWidget* parent)
    : InlineStateRow(Alignment::center, parent)
{
    setObjectName(QStringLiteral("reply-received-gift-footer"));
    spinner()->setObjectName(QStringLiteral("reply-received-gift-loading-more"));
    titleLabel()->setObjectName(QStringLiteral("reply-received-gift-load-more-error"));
    titleLabel()->setTextFormat(Qt::PlainText);
    retryButton()->setObjectName(QStringLiteral("reply-received-gift-load-more-retry"));
    setRetryText(QStringLiteral("重试加载更多"));
    setSpinnerDiameter(kFooterSpinnerSize);
    // Starts in the end state, with no load, error or further page, until the owner reports the
    // real one.
    setState(false, std::nullopt, false);
}

void ReplyReceivedGiftFooter::setState(bool loadingMore, const std::optional<QString>& error,
                                       bool hasNextPage)
{
    // The one text of the row is the loading text while loading, else the end text.
    textLabel()->setObjectName(loadingMore ? QStringLiteral("reply-received-gift-loading-more-text")
                                           : QStringLiteral("reply-received-gift-end"));
    // The order of the tests matters: during a retry an error that is still set stays hidden
    // behind the loading text, and the end text needs all three inputs to be unset.
    if (loadingMore) {
        setContentsMargins(0, 12, 0, 12);
        showLoading(QStringLiteral("正在加载更多"));
    } else if (error) {
        setContentsMargins(0, 12, 0, 4);
        showError(*error);
    } else if (hasNextPage) {
        setContentsMargins(0, kGapHeight, 0, 0);
        showIdle();
    } else {
        setContentsMargins(0, 14, 0, 10);
        showEnd(QStringLiteral("已显示全部礼物"));
    }
}
