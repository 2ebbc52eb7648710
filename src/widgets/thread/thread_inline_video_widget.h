#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppContext;
class MediaSaveViewModel;
class VideoAddressViewModel;
class QLabel;
class ThreadInlineVideoPlayer;
class VideoAspectBox;
class VideoBackend;
class VideoPosterView;

// The video of a main post or a reply inside its card: a poster with a play button, then the
// player with its controls.
//
// A tap on the poster loads the video (only http and https addresses outside the local network,
// redirects followed and checked first; see VideoAddressViewModel) through the engine that the
// context's VideoBackendFactory builds, else through Qt Multimedia. From the tap on, the
// poster shows a spinner: on screen before the engine starts (which can hold the event loop
// for a while) and kept while the ready video buffers, until its first picture arrives (or it
// turns out to have none, or ends). Then the player replaces the poster and the caption under
// it. A failed load leaves the poster with an error caption and can be tried again. The player's
// options open the "视频操作" sheet, whose save item hands the video to the widget's media view
// model, which downloads it into the folder of the video save setting; its outcome appears in a
// snack bar.
//
// Object names: the box is the section key, the poster's action the play button key; the
// caption "video-caption" in its row "video-caption-row", the poster "video-poster", the sheet
// "video-options-sheet" with its tile "video-option-save"; the player's in
// thread_inline_video_player.h.
class ThreadInlineVideoWidget final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kFallbackAspectRatio = 16.0 / 9.0;
    static constexpr int kCornerRadius = 16;

    ThreadInlineVideoWidget(AppContext& context, std::optional<QString> videoUrl,
                            std::optional<QString> coverUrl, QString sectionKey,
                            QString playButtonKey, QWidget* parent = nullptr);
    ~ThreadInlineVideoWidget() override;

    const std::optional<QString>& videoUrl() const { return m_videoUrl; }
    const std::optional<QString>& coverUrl() const { return m_coverUrl; }

    // A new video: when the address differs, everything of the old one is released and the
    // new one starts from its poster.
    void setVideo(std::optional<QString> videoUrl, std::optional<QString> coverUrl);

    bool isPlayable() const { return m_videoUrl.has_value(); }
    // From the tap until the player shows.
    bool isLoading() const { return m_loading; }
    MediaSaveViewModel* mediaModel() const { return m_media; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    QString captionText() const;
    // The box's aspect ratio: the shown video's when above 0, else 16:9.
    double resolvedAspectRatio() const;
    // The player once the video is ready; hidden until it shows.
    ThreadInlineVideoPlayer* player() const;
    VideoBackend* backend() const { return m_backend.get(); }

    // The poster's play action; ignored while loading, while playing and without an address.
    void startPlayback();
    // Opens the options sheet of the player; the chosen item acts once it has closed.
    void showVideoOptionsSheet();
    // The save item's action; ignored while a save runs.
    void saveVideo();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct OptionItem {
        QString key;
        char32_t icon;
        QString title;
        QString subtitle;
        std::function<void()> action;
    };

    QList<OptionItem> optionItems();
    // Finds where the address leads, then hands that to a new engine.
    QCoro::Task<> openVideo(QString address, quint64 generation);
    void onBackendReady(double aspectRatio);
    void onBackendFailed(const QString& reason);
    // The ready video has something to show: the player replaces the poster.
    void showPlayer();
    bool isPlayerShown() const;
    // The caption shows except while the player does.
    bool isCaptionShown() const;
    void disposeControllers();
    void rebuildPoster();
    void updateView();
    void showSnackBar(const QString& message);

    AppContext& m_context;
    MediaSaveViewModel* m_media;
    VideoAddressViewModel* m_address;
    std::optional<QString> m_videoUrl;
    std::optional<QString> m_coverUrl;
    QString m_playButtonKey;

    VideoAspectBox* m_box = nullptr;
    VideoPosterView* m_poster = nullptr;
    QWidget* m_captionRow = nullptr;
    QLabel* m_caption = nullptr;
    // The engine once ready, and the one still loading.
    std::unique_ptr<VideoBackend> m_backend;
    std::unique_ptr<VideoBackend> m_loadingBackend;
    QPointer<ThreadInlineVideoPlayer> m_player;
    double m_aspectRatio = 0;
    bool m_loading = false;
    // Counts starts and changes of video: a start that a later one replaced is dropped.
    quint64 m_startGeneration = 0;
    std::optional<QString> m_errorText;
};
