#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class ImageLoader;
class QScrollArea;

// A row of pictures that scrolls sideways, one fixed height. Each tile is a share of the
// strip's width within bounds, shows its picture covering it with rounded corners (a broken
// image when it cannot be loaded, or when its address is not absolute http or https) and
// reports taps; tiles without a usable address take no tap. While there is more than one
// picture and the row can still scroll more than 4 to the right, a fade over the right edge
// (taking no taps) blends the tiles into `fadeColor`.
class ImageStrip final : public QWidget {
    Q_OBJECT

public:
    struct Measures {
        int height = 160;
        double tileShare = 0.72;
        int minTileWidth = 120;
        int maxTileWidth = 180;
        int gap = 6;
        double radius = 12;
    };

    ImageStrip(ImageLoader* loader, const QList<QUrl>& sources, Measures measures,
               QWidget* parent = nullptr);

    void setFadeColor(const QColor& color);
    bool showsRightFade() const { return m_showRightFade; }
    QScrollArea* scrollArea() const { return m_scroll; }
    int tileWidth() const;

    // Wide enough for the widest tile; never narrower than the narrowest one, so that a tile
    // is never cut.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The fade's width.
    static constexpr int kFadeWidth = 40;

Q_SIGNALS:
    void tileTapped(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Fade;

    void layoutTiles();
    void updateRightFade();

    Measures m_measures;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QList<QWidget*> m_tiles;
    Fade* m_fade;
    bool m_showRightFade = false;
};
