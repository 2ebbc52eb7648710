#pragma once

#include "utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

class AppContext;

// Keeps media the user taps on: saves an image into the image folder setting, a video into the
// video folder setting, and adds an image to the favourite emotions. It reads the save service,
// the settings and the emotion catalogue from the context when an action starts.
//
// Each action has its own busy flag; a second request while it is set is ignored. Every outcome
// is told through messageRequested(): where the file went, or why it failed in the save
// service's words. Outcomes that arrive after the model is gone are dropped.
class MediaSaveViewModel final : public ChangeNotifier {
    Q_OBJECT

public:
    static inline const QString favoriteDoneMessage = QStringLiteral("已加入收藏");
    static inline const QString favoriteFailedMessage =
        QStringLiteral("加入收藏失败，请稍后重试。");
    static inline const QString imageSaveFailedMessage =
        QStringLiteral("保存图片失败，请稍后重试。");
    static inline const QString videoSaveFailedMessage =
        QStringLiteral("保存视频失败，请稍后重试。");

    explicit MediaSaveViewModel(AppContext& context, QObject* parent = nullptr);

    bool isSavingImage() const { return m_savingImage; }
    bool isSavingVideo() const { return m_savingVideo; }
    bool isAddingFavorite() const { return m_addingFavorite; }

    // "已保存至 <path>".
    static QString savedMessage(const QString& path);
    // The video folder setting as the settings show it: "默认下载目录" when blank.
    QString videoSaveDestination() const;

    void saveImage(const QString& address);
    void saveVideo(const QString& address);
    void addFavoriteImage(const QString& address);
    // The video changed: a video save still running no longer blocks another one; its outcome
    // is still told.
    void releaseVideoSave();

Q_SIGNALS:
    void messageRequested(const QString& message);

private:
    enum class Kind { image, video };

    QCoro::Task<> runSave(Kind kind, QString address);
    QCoro::Task<> runAddFavorite(QString address);
    void tell(const QString& message);

    AppContext& m_context;
    bool m_savingImage = false;
    bool m_savingVideo = false;
    bool m_addingFavorite = false;
    // Moves on when the video changes, so that an older save leaves the busy flag alone.
    quint64 m_videoGeneration = 0;
};
