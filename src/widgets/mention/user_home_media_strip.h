#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <optional>

class ImageLoader;
class QScrollArea;
class RoundedCoverImage;

// The media of a reply of a user's reply list: a row 160 high that scrolls sideways, its items
// 6 apart: the video first when there is one (its cover with a play mark; a cover that cannot
// be loaded shows a grey box with a video icon; it takes no tap), then the pictures in order
// (covering, corners of 8; a broken picture shows a broken-image icon). A tap on a picture
// emits pictureTapped() with its index among the pictures.
class UserHomeMediaStrip final : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 160;
    static constexpr int gap = 6;

    struct Video {
        QUrl cover;
        int width = 0;
        int height = 0;
    };
    struct Picture {
        QUrl url;
        int width = 0;
        int height = 0;
    };

    UserHomeMediaStrip(ImageLoader* images, const std::optional<Video>& video,
                       const QList<Picture>& pictures, QWidget* parent = nullptr);

    // The items in order: the video's first, when there is one.
    const QList<RoundedCoverImage*>& items() const { return m_items; }
    QScrollArea* scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void pictureTapped(int index);

private:
    QScrollArea* m_scroll;
    QList<RoundedCoverImage*> m_items;
};
