#pragma once

#include "models/thread/thread_gift_detail_page.h"
#include "services/media/decoded_image.h"
#include "theme/app_icons.h"
#include "widgets/common/inline_state_row.h"

#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class ClampedLabel;
class ImageLoader;

// A network picture cut to a circle. Without an address, a loader or a picture that loads, the
// circle is filled with a neutral colour and shows the fallback icon at 58 % of the diameter.
class RoundNetworkImage final : public QWidget {
    Q_OBJECT

public:
    RoundNetworkImage(ImageLoader* images, const QUrl& source, int diameter,
                      appIcons::Glyph fallback, QWidget* parent = nullptr);

    bool hasPicture() const { return m_image != nullptr; }
    bool showsFallback() const { return m_broken; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QPixmap& shownPicture();

    appIcons::Glyph m_fallback;
    std::shared_ptr<const DecodedImage> m_image;
    QPixmap m_shown;
    bool m_broken = false;
};

// One gift a reply received: the giver's avatar and name over "送出了礼物", the gift's picture
// and "x" + the number. Object name "reply-received-gift-item-" + gift id + "-" + giver puid.
class ReplyReceivedGiftRow final : public QWidget {
    Q_OBJECT

public:
    ReplyReceivedGiftRow(const ThreadGiftDetailItem& item, ImageLoader* images,
                         QWidget* parent = nullptr);

    RoundNetworkImage* avatar() const { return m_avatar; }
    RoundNetworkImage* giftPicture() const { return m_gift; }
    QString giverName() const;
    QString countText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoundNetworkImage* m_avatar;
    ClampedLabel* m_name;
    RoundNetworkImage* m_gift;
    ClampedLabel* m_count;
};

// What follows the last row, on the screen kit's centred inline state row: "正在加载更多" while
// the next page loads; the failure with "重试加载更多"; a small gap while more pages wait; else
// "已显示全部礼物". Keys: the row reply-received-gift-footer, its spinner
// reply-received-gift-loading-more, the failure reply-received-gift-load-more-error, the
// button reply-received-gift-load-more-retry, and its text reply-received-gift-end (while
// loading reply-received-gift-loading-more-text).
class ReplyReceivedGiftFooter final : public InlineStateRow {
    Q_OBJECT

public:
    explicit ReplyReceivedGiftFooter(QWidget* parent = nullptr);

    void setState(bool loadingMore, const std::optional<QString>& error, bool hasNextPage);
};
