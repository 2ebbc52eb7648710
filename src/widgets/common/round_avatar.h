#pragma once

#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <memory>

class CircularSpinner;
class ImageLoader;
struct DecodedImage;

// A user's picture in a circle, loaded through the image loader. Without a picture (no
// address, not loaded yet, or broken) a person icon shows on a filled circle; with a spinner
// size, a small spinner shows instead while the picture loads.
class RoundAvatar final : public QWidget {
    Q_OBJECT

public:
    // Without a loader or with a blank address the icon shows at once. spinnerSize 0: no
    // spinner.
    RoundAvatar(ImageLoader* loader, const QUrl& source, int size, int spinnerSize = 0,
                QWidget* parent = nullptr);

    bool hasPicture() const { return m_image != nullptr; }
    bool isLoading() const { return m_loading; }
    bool isBroken() const { return !m_loading && !m_image; }
    CircularSpinner* spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const DecodedImage> m_image;
    QPixmap m_shown;
    CircularSpinner* m_spinner = nullptr;
    bool m_loading = false;
};
