#pragma once

#include "navigation/models/photo_gallery_route_data.h"

#include <QWidget>

class AppContext;
class GalleryActionButton;
class ImageLoader;
class MediaSaveViewModel;
class PhotoGalleryPager;
class QLabel;

// The pictures of a post on a black page, one at a time, zoomable, with a counter and two
// actions on the shown picture: keep it as a favourite emotion and save it to the image
// folder of the settings. The actions run in the page's media view model: each has its own
// busy state, a second press while it runs does nothing, and its outcome appears in a snack bar
// while the page is still shown.
class PhotoGalleryPage final : public QWidget {
    Q_OBJECT

public:
    static inline const QString favoriteLabel = QStringLiteral("加入收藏");
    static inline const QString favoriteBusyLabel = QStringLiteral("正在加入收藏");
    static inline const QString saveLabel = QStringLiteral("保存至本地");
    static inline const QString saveBusyLabel = QStringLiteral("正在保存");

    // Reads the image loader now; the media view model reads the rest when an action runs.
    PhotoGalleryPage(AppContext& context, PhotoGalleryRouteData data, QWidget* parent = nullptr);

    const PhotoGalleryRouteData& data() const { return m_data; }
    int currentIndex() const { return m_currentIndex; }
    MediaSaveViewModel* mediaModel() const { return m_media; }
    PhotoGalleryPager* pager() const { return m_pager; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showSnackBar(const QString& message);
    void updateCounter();
    void updateActions();
    void placeBar();

    ImageLoader& m_loader;
    MediaSaveViewModel* m_media;
    PhotoGalleryRouteData m_data;
    int m_currentIndex;
    PhotoGalleryPager* m_pager;
    GalleryActionButton* m_closeButton;
    QLabel* m_counter;
    GalleryActionButton* m_favoriteButton;
    GalleryActionButton* m_saveButton;
};
