#pragma once

#include "services/media/decoded_image.h"

#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <memory>

class ImageLoader;

// An author's picture: a 40 by 40 box with a thin border and corners of radius 10, the picture
// covering it; a person icon when there is no picture or it cannot be loaded.
class AuthorAvatar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 40;

    // Without a loader or an address the icon shows.
    AuthorAvatar(ImageLoader* loader, const QUrl& source, QWidget* parent = nullptr);

    bool hasPicture() const { return m_image != nullptr; }
    bool isBroken() const { return m_broken; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture cut and scaled for the box, in device pixels.
    const QPixmap& shownPicture();

    std::shared_ptr<const DecodedImage> m_image;
    QPixmap m_shown;
    bool m_broken = false;
};
