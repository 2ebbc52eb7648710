/*
 * Runs the image save, the video save and the favourite action as detached coroutines, so callers
 * get no result and learn of the outcome through notifications. Each public action checks its busy
 * flag, then starts a coroutine that sets the flag, awaits a service and turns a failure into a
 * message. After the await a coroutine touches members only once its QPointer shows that the model
 * still exists. Both coroutines finish in tell(), which notifies before it emits the message.
 */
#include "viewModels/media/media_save_view_model.h"

#include "services/media/media_save_service.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/composer/composer_emotion_catalog_controller.h"
#include "viewModels/settings/app_settings_view_model.h"

#include <QDebug>
#include <QPointer>

#include <stdexcept>

MediaSaveViewModel::MediaSaveViewModel(AppContext& context, QObject* parent)
    : ChangeNotifier(parent)
    , m_context(context)
{}

QString MediaSaveViewModel::savedMessage(const QString& path)
{
    return QStringLiteral("已保存至 ") + path;
}

QString MediaSaveViewModel::videoSaveDestination() const
{
    const auto* settings = m_context.tryRead<AppSettingsViewModel>();
    return mediaSaveService::describeMediaSaveDestination(
        settings ? settings->settings().videoSaveDirectoryPath() : std::nullopt);
}

void MediaSaveViewModel::saveImage(const QString& address)
{
    // This check is enough because a QCoro task runs at once up to its first suspension: runSave()
    // has set the flag before this method returns, so a second tap finds it set.
    if (m_savingImage) {
        return;
    }
    detach(runSave(Kind::image, address), this, QStringLiteral("save the image"));
}

void MediaSaveViewModel::saveVideo(const QString& address)
{
    if (m_savingVideo) {
        return;
    }
    detach(runSave(Kind::video, address), this, QStringLiteral("save the video"));
}

void MediaSaveViewModel::addFavoriteImage(const QString& address)
{
    if (m_addingFavorite) {
        return;
    }
    detach(runAddFavorite(address), this,
           QStringLiteral("add the image to the favourite emotions"));
}

void MediaSaveViewModel::releaseVideoSave()
{
    // Makes the number remembered by a running save stale. A save begun at 0 finds 1 here when it
    // ends and leaves the flag alone, since by then it may belong to a newer save begun at 1.
    ++m_videoGeneration;
    if (m_savingVideo) {
        m_savingVideo = false;
        notifyListeners();
    }
}

QCoro::Task<> MediaSaveViewModel::runSave(Kind kind, QString address)
{
    const bool image = kind == Kind::image;
    const auto* settings = m_context.tryRead<AppSettingsViewModel>();
    std::optional<QString> folder;
    if (settings) {
        folder = image ? settings->settings().imageSaveDirectoryPath()
                       : settings->settings().videoSaveDirectoryPath();
    }
    auto* service = m_context.tryRead<MediaSaveService>();
    // A reference to the member itself, so writing through it after the await is valid only behind
    // the guard check.
    bool& busy = image ? m_savingImage : m_savingVideo;
    const quint64 generation = m_videoGeneration;
    busy = true;
    notifyListeners();
    const QPointer<MediaSaveViewModel> guard(this);
    QString message;
    try {
        if (!service) {
            throw std::logic_error("no media save service is provided");
        }
        QCoro::Task<SavedMediaFile> task =
            image ? service->saveImage(folder, address) : service->saveVideo(folder, address);
        const SavedMediaFile saved = co_await std::move(task);
        message = savedMessage(saved.path);
    } catch (const MediaSaveException& failure) {
        message = failure.message();
    } catch (...) {
        qWarning().noquote() << (image ? "Failed to save the image:" : "Failed to save the video:")
                             << describeException(std::current_exception());
        message = image ? imageSaveFailedMessage : videoSaveFailedMessage;
    }
    if (!guard) {
        co_return;
    }
    if (image || generation == m_videoGeneration) {
        busy = false;
    }
    tell(message);
}

QCoro::Task<> MediaSaveViewModel::runAddFavorite(QString address)
{
    auto* catalog = m_context.tryRead<ComposerEmotionCatalogController>();
    m_addingFavorite = true;
    notifyListeners();
    const QPointer<MediaSaveViewModel> guard(this);
    bool stored = false;
    try {
        if (!catalog) {
            throw std::logic_error("no emotion catalogue is provided");
        }
        co_await catalog->addFavoriteImageUrl(address);
        // Reached only when the await returns without throwing; a missing catalogue or a failed
        // call leaves it false and selects the failure message.
        stored = true;
    } catch (...) {
        qWarning().noquote() << "Failed to add the image to the favourite emotions:"
                             << describeException(std::current_exception());
    }
    if (!guard) {
        co_return;
    }
    m_addingFavorite = false;
    tell(stored ? favoriteDoneMessage : favoriteFailedMessage);
}

void MediaSaveViewModel::tell(const QString& message)
{
    if (isDisposed()) {
        return;
    }
    // Callers settle the busy flag first, so listeners see the new state before the message
    // arrives.
    notifyListeners();
    Q_EMIT messageRequested(message);
}
