#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class ImageLoader;

// A rounded square showing a poll option's picture, cut to fill, from a picked file's path or
// an address (through the composer's image source rule). Without a picture it shows its empty
// label, or a picture icon when the label is empty; a picture that cannot be read shows a
// broken-picture icon. Without a loader every picture counts as broken.
class VotePictureTile final : public QWidget {
    Q_OBJECT

public:
    enum class State { empty, loading, loaded, broken };

    // side: a fixed side, or 0 for a square as wide as the tile is laid out.
    VotePictureTile(ImageLoader* loader, int side, QWidget* parent = nullptr);
    ~VotePictureTile() override;

    // A blank source is no picture.
    void setSource(const QString& source);
    const QString& source() const { return m_source; }
    void setEmptyLabel(const QString& label);
    State state() const { return m_state; }

    bool hasHeightForWidth() const override { return m_side == 0; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void withdraw();

    QPointer<ImageLoader> m_loader;
    int m_side;
    QString m_source;
    QString m_emptyLabel;
    QUrl m_url;
    bool m_allowLocal = false;
    State m_state = State::empty;
    QImage m_image;
    QPixmap m_cover;
};
