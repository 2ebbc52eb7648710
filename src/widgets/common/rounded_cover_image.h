#pragma once

#include "theme/app_icons.h"

#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <memory>

class ImageLoader;
struct DecodedImage;

// A picture from the image loader covering a rounded box (cut to its middle), on the highest
// surface container colour. Until it arrives the box is empty; without an address, with one
// that is not absolute http or https, or when the picture cannot be loaded, the fallback glyph
// shows in its middle; with no fallback glyph (0) nothing shows, not even the box. With a tap
// handler set, a left click on it emits tapped().
class RoundedCoverImage final : public QWidget {
    Q_OBJECT

public:
    RoundedCoverImage(ImageLoader* loader, const QUrl& source, appIcons::Glyph fallback,
                      QWidget* parent = nullptr);

    void setRadius(double radius);
    void setFallbackSize(double size);
    void setTappable(bool tappable);
    bool isTappable() const { return m_tappable; }

    bool hasPicture() const { return m_image != nullptr; }
    bool showsFallback() const { return m_broken; }

    // An absolute http or https address, else none.
    static QUrl webAddress(const QString& text);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<const DecodedImage> m_image;
    // The picture as painted, and the radius it was cut with.
    QPixmap m_shown;
    double m_shownRadius = 0;
    appIcons::Glyph m_fallback;
    double m_radius = 12;
    double m_fallbackSize = 24;
    bool m_broken = false;
    bool m_tappable = false;
};
