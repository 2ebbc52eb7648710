#pragma once

#include "navigation/models/photo_gallery_route_data.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppContext;
class GalleryActionButton;
class ImageLoader;
class PhotoGalleryPager;
class QLabel;

// The pictures of a post on a black page, one at a time, zoomable, with a counter and two
// actions on the shown picture: keep it as a favourite emotion and save it to the image
// folder of the settings. Each action has its own busy state; a second press while it runs
// does nothing, and its outcome appears in a snack bar while the page is still shown.
class PhotoGalleryPage final : public QWidget {
    Q_OBJECT

public:
    static inline const QString favoriteLabel = QStringLiteral("加入收藏");
    static inline const QString favoriteBusyLabel = QStringLiteral("正在加入收藏");
    static inline const QString favoriteDoneMessage = QStringLiteral("已加入收藏");
    static inline const QString favoriteFailedMessage =
        QStringLiteral("加入收藏失败，请稍后重试。");
    static inline const QString saveLabel = QStringLiteral("保存至本地");
    static inline const QString saveBusyLabel = QStringLiteral("正在保存");
    static inline const QString saveFailedMessage = QStringLiteral("保存图片失败，请稍后重试。");

    // Reads the image loader now; the save service, the settings and the emotion catalogue
    // when an action runs.
    PhotoGalleryPage(AppContext& context, PhotoGalleryRouteData data, QWidget* parent = nullptr);

    const PhotoGalleryRouteData& data() const { return m_data; }
    int currentIndex() const { return m_currentIndex; }
    bool isFavoriteBusy() const { return m_favoriteBusy; }
    bool isSaveBusy() const { return m_saveBusy; }
    PhotoGalleryPager* pager() const { return m_pager; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> addCurrentImageToFavorites();
    QCoro::Task<> saveCurrentImage();
    void showSnackBar(const QString& message);
    void updateCounter();
    void updateActions();
    void placeBar();

    AppContext& m_context;
    ImageLoader& m_loader;
    PhotoGalleryRouteData m_data;
    int m_currentIndex;
    bool m_favoriteBusy = false;
    bool m_saveBusy = false;
    PhotoGalleryPager* m_pager;
    GalleryActionButton* m_closeButton;
    QLabel* m_counter;
    GalleryActionButton* m_favoriteButton;
    GalleryActionButton* m_saveButton;
};
