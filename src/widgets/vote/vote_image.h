#pragma once

#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <memory>

class CircularSpinner;
class ImageLoader;
struct DecodedImage;
struct ImageLoadResult;

// The picture of one side of a two-sided poll, cropped to fill its box with rounded top
// corners. While it loads a spinner turns in the middle; a picture that cannot be shown (or
// no loader) leaves a broken-picture icon on a neutral ground.
class VoteImage final : public QWidget {
    Q_OBJECT

public:
    VoteImage(ImageLoader* loader, const QUrl& source, QWidget* parent = nullptr);

    const QUrl& source() const { return m_source; }
    bool isLoading() const { return !m_image && !m_broken; }
    bool isBroken() const { return m_broken; }

    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(const ImageLoadResult& result);

    QUrl m_source;
    std::shared_ptr<const DecodedImage> m_image;
    bool m_broken = false;
    double m_radius = 0;
    CircularSpinner* m_spinner;
    // The picture scaled for the last drawn size, in device pixels.
    QPixmap m_scaled;
    QSize m_scaledFor;
};
