/*
 * Shows a video as a card with a poster and, after a tap, plays it in the same box. The tap leads
 * from startPlayback to the openVideo coroutine, which checks the address and loads a backend,
 * then to onBackendReady, which builds a hidden player, and to showPlayer, which reveals it.
 * m_loading stays true along that path and, together with m_player, decides what updateView shows.
 * A counter of starts lets a run for an earlier address notice that it is out of date.
 */
#include "widgets/thread/thread_inline_video_widget.h"

#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/pelorand_theme_context.h"
#include "utils/app_context.h"
#include "utils/detach.h"
#include "viewModels/media/media_save_view_model.h"
#include "viewModels/media/video_address_view_model.h"
#include "widgets/common/sheet_host.h"
#include "widgets/common/snack_bar_host.h"
#include "widgets/common/theme_hook.h"
#include "widgets/video/thread_inline_video_player.h"
#include "widgets/video/video_backend.h"
#include "widgets/video/video_frame_view.h"
#include "widgets/video/video_poster_view.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kPlayableCaption = QStringLiteral("点击播放视频");
const QString kUnplayableCaption = QStringLiteral("暂未获取到可播放的视频地址");
const QString kSaveKey = QStringLiteral("video-option-save");

// The inner corner radius: the card's less its border.
constexpr double kInnerRadius = ThreadInlineVideoWidget::kCornerRadius - 1;

} // namespace

// The box of the video's aspect ratio at the top of the card; its children fill it.
class VideoAspectBox final : public QWidget {
public:
    explicit VideoAspectBox(QWidget* parent)
        : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // updateGeometry makes the surrounding column ask for the height again. The ratio must be
    // above 0, because heightForWidth divides by it; resolvedAspectRatio passes on a reported
    // ratio only if it is.
    void setAspectRatio(double ratio)
    {
        if (ratio != m_ratio) {
            m_ratio = ratio;
            updateGeometry();
        }
    }

    bool hasHeightForWidth() const override { return true; }
    // At a ratio of 1.5 a width of 480 gives a height of 320.
    int heightForWidth(int width) const override { return int(std::lround(width / m_ratio)); }
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

    // The box has no QLayout, so the children are placed by hand: on each resize, and by the
    // callers after they add a child, since that alone does not resize the box.
    void layoutChildren()
    {
        for (QObject* child : children()) {
            // A child that is a window of its own at the moment keeps its geometry.
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
                widget->setGeometry(rect());
            }
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutChildren(); }

private:
    double m_ratio = ThreadInlineVideoWidget::kFallbackAspectRatio;
};

ThreadInlineVideoWidget::ThreadInlineVideoWidget(AppContext& context,
                                                 std::optional<QString> videoUrl,
                                                 std::optional<QString> coverUrl,
                                                 QString sectionKey, QString playButtonKey,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_media(new MediaSaveViewModel(context, this))
    , m_address(new VideoAddressViewModel(context, this))
    , m_videoUrl(std::move(videoUrl))
    , m_coverUrl(std::move(coverUrl))
    , m_playButtonKey(std::move(playButtonKey))
{
    setObjectName(sectionKey);
    connect(m_media, &MediaSaveViewModel::messageRequested, this,
            &ThreadInlineVideoWidget::showSnackBar);
    // The card's height follows from its width, through the box's ratio and the wrapping caption.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto* column = new QVBoxLayout(this);
    // Inside the border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    m_box = new VideoAspectBox(this);
    column->addWidget(m_box);

    m_captionRow = new QWidget(this);
    m_captionRow->setObjectName(QStringLiteral("video-caption-row"));
    auto* captionRow = new QHBoxLayout(m_captionRow);
    // With the 1 of the outer column this makes 12 from the card's edge at the sides and the
    // bottom.
    captionRow->setContentsMargins(11, 10, 11, 11);
    captionRow->setSpacing(8);
    auto* icon = new QLabel(m_captionRow);
    icon->setObjectName(QStringLiteral("video-caption-icon"));
    icon->setFixedSize(18, 18);
    m_caption = new QLabel(m_captionRow);
    m_caption->setObjectName(QStringLiteral("video-caption"));
    m_caption->setWordWrap(true);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    captionRow->addWidget(icon, 0, Qt::AlignTop);
    captionRow->addWidget(m_caption, 1);
    column->addWidget(m_captionRow);
    // Room beyond what the box and the caption need stays below them.
    column->addStretch(1);
    followTheme(this, [this, icon] {
        const ColorScheme s = PelorandThemeContext::colorScheme(this);
        icon->setPixmap(
            appIcons::icon(appIcons::playCircleOutline, s.onSurfaceVariant, 18).pixmap(18, 18));
        QFont font = PelorandThemeContext::font(this, TextRole::labelLarge);
        font.setWeight(QFont::DemiBold);
        m_caption->setFont(font);
        setTextColor(m_caption, s.onSurfaceVariant);
    });

    rebuildPoster();
    updateView();
}

ThreadInlineVideoWidget::~ThreadInlineVideoWidget()
{
    // This cannot be left to the members and the base class: the backends would be destroyed
    // first, and the player, a child widget that refers to its backend, only afterwards.
    disposeControllers();
}

// A new address resets everything about playback, while a new cover alone only replaces the poster
// and leaves a running player as it is.
void ThreadInlineVideoWidget::setVideo(std::optional<QString> videoUrl,
                                       std::optional<QString> coverUrl)
{
    const bool newVideo = videoUrl != m_videoUrl;
    const bool newCover = coverUrl != m_coverUrl;
    m_videoUrl = std::move(videoUrl);
    m_coverUrl = std::move(coverUrl);
    if (newVideo) {
        // A start still loading for the old address is dropped with it.
        ++m_startGeneration;
        // This also drops a backend that is still loading, so its signals no longer arrive.
        disposeControllers();
        m_loading = false;
        m_media->releaseVideoSave();
        m_errorText.reset();
        m_aspectRatio = 0;
    }
    if (newVideo || newCover) {
        rebuildPoster();
    }
    updateView();
}

ThreadInlineVideoPlayer* ThreadInlineVideoWidget::player() const
{
    return m_player;
}

// An error outranks the other texts and stays until the next start or a new address clears it.
QString ThreadInlineVideoWidget::captionText() const
{
    if (m_errorText) {
        return *m_errorText;
    }
    return isPlayable() ? kPlayableCaption : kUnplayableCaption;
}

// A player that exists while m_loading is still true counts as not shown, so the poster and the
// caption stay in place while it waits for its first picture.
bool ThreadInlineVideoWidget::isPlayerShown() const
{
    return m_player && !m_loading;
}

bool ThreadInlineVideoWidget::isCaptionShown() const
{
    return !isPlayerShown();
}

// The reported ratio applies only once the player is shown. If a backend reports 0.5, the box
// keeps the fallback shape under the spinner and changes when the player appears.
double ThreadInlineVideoWidget::resolvedAspectRatio() const
{
    return isPlayerShown() && m_aspectRatio > 0 ? m_aspectRatio : kFallbackAspectRatio;
}

// A blank cover address counts as no cover. The new poster starts without its action state and
// visibility, so callers follow this with updateView.
void ThreadInlineVideoWidget::rebuildPoster()
{
    delete m_poster;
    std::optional<QUrl> cover;
    if (m_coverUrl && !m_coverUrl->trimmed().isEmpty()) {
        cover = QUrl(m_coverUrl->trimmed());
    }
    m_poster = new VideoPosterView(m_context.tryRead<ImageLoader>(), cover, m_box);
    m_poster->setObjectName(QStringLiteral("video-poster"));
    m_poster->setTopCornerRadius(kInnerRadius);
    m_poster->action()->setObjectName(m_playButtonKey);
    connect(m_poster->action(), &QAbstractButton::clicked, this,
            &ThreadInlineVideoWidget::startPlayback);
    m_box->layoutChildren();
}

// Derives the whole view from the current state, so it can be called after any change and in any
// order with others.
void ThreadInlineVideoWidget::updateView()
{
    m_caption->setText(captionText());
    m_captionRow->setVisible(isCaptionShown());
    m_poster->setActionState(isPlayable(), m_loading);
    m_poster->setVisible(!isPlayerShown());
    if (m_player) {
        m_player->setVisible(isPlayerShown());
        // Without the caption the player reaches the card's rounded bottom.
        m_player->setCornerRadii(kInnerRadius, isCaptionShown() ? 0 : kInnerRadius);
    }
    m_box->setAspectRatio(resolvedAspectRatio());
}

void ThreadInlineVideoWidget::startPlayback()
{
    // One start at a time: a tap during loading, or with a player already made, does nothing.
    if (m_loading || m_player || !m_videoUrl) {
        return;
    }
    m_loading = true;
    m_errorText.reset();
    updateView();
    // Making the engine and opening the address can hold the event loop for a while (the
    // platform's media framework starts on first use): the spinner goes on screen first.
    m_poster->repaint();
    detach(openVideo(*m_videoUrl, ++m_startGeneration), this, QStringLiteral("start the video"));
}

// The address is taken by value, so the coroutine keeps its own copy if m_videoUrl changes while
// it waits.
QCoro::Task<> ThreadInlineVideoWidget::openVideo(QString address, quint64 generation)
{
    const QPointer<ThreadInlineVideoWidget> guard(this);
    auto checking = m_address->check(std::move(address));
    const VideoAddressViewModel::Check check = co_await std::move(checking);
    // The widget may be gone after the wait, so the guard is tested before any member is read.
    // m_loading alone is not enough: if run 1 waits, a new address raises the counter to 2 and
    // another tap to 3, then m_loading is true again and only the number stops run 1.
    if (!guard || generation != m_startGeneration || !m_loading) {
        co_return;
    }
    if (!check.address) {
        m_loading = false;
        m_errorText = check.message;
        updateView();
        co_return;
    }
    // A factory found in the context decides on the backend; without one, or with an empty create,
    // Qt Multimedia is used.
    const auto* factory = m_context.tryRead<VideoBackendFactory>();
    m_loadingBackend =
        factory && factory->create ? factory->create() : createQtMultimediaVideoBackend();
    // m_loadingBackend is set and both signals are connected before load, because the handlers
    // compare the sender with it and a result could come during the call.
    VideoBackend* backend = m_loadingBackend.get();
    connect(backend, &VideoBackend::ready, this, &ThreadInlineVideoWidget::onBackendReady);
    connect(backend, &VideoBackend::failed, this, &ThreadInlineVideoWidget::onBackendFailed);
    backend->load(*check.address);
}

void ThreadInlineVideoWidget::onBackendReady(double aspectRatio)
{
    // Only the backend now loading may go on; a signal from another one is ignored.
    if (!m_loadingBackend || sender() != m_loadingBackend.get()) {
        return;
    }
    // This removes every connection from the backend to this widget, so it has to come before
    // finished is connected below.
    disconnect(m_loadingBackend.get(), nullptr, this, nullptr);
    m_backend = std::move(m_loadingBackend);
    // Zero, negative, infinite and NaN ratios are stored as 0, which resolvedAspectRatio takes as
    // unknown.
    m_aspectRatio = aspectRatio > 0 && std::isfinite(aspectRatio) ? aspectRatio : 0;
    // Made hidden: the poster and its spinner stay while the video buffers, until the first
    // picture is drawn.
    auto* player = new ThreadInlineVideoPlayer(*m_backend, m_box);
    player->hide();
    connect(player, &ThreadInlineVideoPlayer::optionsRequested, this,
            &ThreadInlineVideoWidget::showVideoOptionsSheet);
    // Back in the box, the player needs the box's geometry again, as layoutChildren skips it while
    // it is a window.
    connect(player, &ThreadInlineVideoPlayer::returnedHome, m_box, &VideoAspectBox::layoutChildren);
    connect(player->frameView(), &VideoFrameView::firstFrameArrived, this,
            &ThreadInlineVideoWidget::showPlayer);
    // A video without pictures, or one that ends before its first, shows the player anyway.
    connect(m_backend.get(), &VideoBackend::finished, this, &ThreadInlineVideoWidget::showPlayer);
    m_player = player;
    m_box->layoutChildren();
    updateView();
    // Playing starts only after the connections above are made, so the first picture cannot be
    // missed.
    m_backend->play();
    // Without video no first picture will come, and the spinner would stay until the end.
    if (!m_backend->hasVideo()) {
        showPlayer();
    }
}

// Several signals lead here, and after the first one m_loading is false, so the later calls do
// nothing.
void ThreadInlineVideoWidget::showPlayer()
{
    if (!m_player || !m_loading) {
        return;
    }
    m_loading = false;
    updateView();
}

void ThreadInlineVideoWidget::onBackendFailed(const QString& reason)
{
    if (!m_loadingBackend || sender() != m_loadingBackend.get()) {
        return;
    }
    qWarning().noquote() << "Failed to load the video:" << reason;
    // Released once its signal has returned.
    VideoBackend* failed = m_loadingBackend.release();
    disconnect(failed, nullptr, this, nullptr);
    failed->setVideoSink(nullptr);
    failed->deleteLater();
    // With no player and m_loading false, startPlayback accepts another try.
    m_loading = false;
    m_errorText = VideoAddressViewModel::loadFailedMessage;
    updateView();
}

void ThreadInlineVideoWidget::disposeControllers()
{
    // The player first: it draws what the engine plays.
    delete m_player;
    m_player = nullptr;
    for (auto* backend : {&m_backend, &m_loadingBackend}) {
        if (*backend) {
            // Disconnected first, so that nothing the backend emits while it is being destroyed
            // reaches this widget.
            disconnect(backend->get(), nullptr, this, nullptr);
            (*backend)->setVideoSink(nullptr);
            backend->reset();
        }
    }
}

// The title and icon are a snapshot: they show whether a save is running when the sheet is opened
// and do not change while it is open.
QList<ThreadInlineVideoWidget::OptionItem> ThreadInlineVideoWidget::optionItems()
{
    const bool saving = m_media->isSavingVideo();
    OptionItem save;
    save.key = kSaveKey;
    save.icon = saving ? appIcons::progressDownload : appIcons::download;
    save.title = saving ? QStringLiteral("正在保存至本地") : QStringLiteral("保存至本地");
    save.subtitle = m_media->videoSaveDestination();
    save.action = [this] { saveVideo(); };
    return {save};
}

void ThreadInlineVideoWidget::showVideoOptionsSheet()
{
    const QList<OptionItem> items = optionItems();
    // The player is used as the context when there is one, since it may be in a window of its own.
    auto* sheet = new SheetHost(m_player ? static_cast<QWidget*>(m_player) : this,
                                QStringLiteral("video-options-sheet"));
    sheet->setTitle(QStringLiteral("视频操作"));
    for (const OptionItem& item : items) {
        sheet->addAction({item.key, item.icon, item.title, item.subtitle});
    }
    // The sheet goes once closed, even when this widget went first.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    // This widget is the receiver, so the handler goes with it and an action that captured it
    // cannot run afterwards. The deleteLater connected before only schedules the deletion, so the
    // sheet can still be read here.
    connect(sheet, &QDialog::finished, this, [sheet, items](int result) {
        const std::optional<QVariant> chosen = sheet->chosenValue();
        if (result != QDialog::Accepted || !chosen) {
            return;
        }
        for (const OptionItem& item : items) {
            if (item.key == chosen->toString()) {
                item.action();
            }
        }
    });
    sheet->open();
}

void ThreadInlineVideoWidget::saveVideo()
{
    // The address is read at the time of the choice, not when the sheet was opened.
    if (m_videoUrl) {
        m_media->saveVideo(*m_videoUrl);
    }
}

void ThreadInlineVideoWidget::showSnackBar(const QString& message)
{
    const QWidget* context = m_player ? static_cast<QWidget*>(m_player) : this;
    if (SnackBarHost* host = SnackBarHost::of(context)) {
        // The current message is hidden first so that the new one takes its place instead of
        // waiting behind it.
        host->hideCurrentSnackBar();
        host->showSnackBar(message);
    }
}

void ThreadInlineVideoWidget::paintEvent(QPaintEvent*)
{
    const ColorScheme s = PelorandThemeContext::colorScheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the line of width 1 covers whole pixels, exactly the margin of 1 that
    // the column leaves free.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(withAlpha(s.outlineVariant, 0.45), 1));
    painter.setBrush(s.surfaceContainer);
    painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
}
