/*
 * Chooses and shows one preview for a video block and keeps the badge, the error text and the
 * remove button in step with the record and its attachment. The constructor and setData both store
 * their input and then run rebuildPreview, updateBadge and updateError. rebuildPreview picks the
 * preview kind and remembers the choice in m_previewKey, so repeated calls with the same choice
 * keep the existing widget. A poster that fails to load later is swapped out by showFallback, and
 * a settings change only passes new shrink factors to the live preview.
 */
#include "widgets/composer/cards/video_placeholder_embed_card.h"

#include "platform/composer_local_files.h"
#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/pelorand_theme_context.h"
#include "utils/text_rules.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/network_image_view.h"
#include "widgets/common/pelorand_shrinkable_image.h"
#include "widgets/common/theme_hook.h"
#include "widgets/common/tonal_icon_button.h"
#include "widgets/composer/cards/composer_image_provider.h"
#include "widgets/composer/cards/composer_media_preview_box.h"
#include "widgets/composer/video/composer_video_fallback.h"
#include "widgets/composer/video/composer_video_overlay.h"
#include "widgets/composer/video/local_video_preview.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kDefaultVideoTriggerFactor = 1.4;
constexpr double kDefaultVideoTargetFactor = 0.5;
constexpr double kVideoBoxRadius = 20;
constexpr int kVideoErrorGap = 8;

// The poster fitted whole in its box, with the play sign over it.
class VideoPosterView final : public QWidget {
public:
    VideoPosterView(NetworkImageView* image, QWidget* parent)
        : QWidget(parent)
        , m_image(image)
        , m_overlay(new ComposerVideoOverlay(this))
    {
        // The view takes ownership of the image, which was created without a parent.
        image->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        m_image->setGeometry(rect());
        m_overlay->setGeometry(rect());
        // The image was made a child after the overlay and so lies above it; raising the overlay
        // brings the play sign back on top.
        m_overlay->raise();
        QWidget::resizeEvent(event);
    }

private:
    NetworkImageView* m_image;
    ComposerVideoOverlay* m_overlay;
};

// The upload state as a pill, painted in its state's colours.
class VideoUploadBadge final : public QLabel {
public:
    explicit VideoUploadBadge(QWidget* parent)
        : QLabel(parent)
    {
        setObjectName(QStringLiteral("composer-video-badge"));
        setTextFormat(Qt::PlainText);
        setContentsMargins(10, 4, 10, 4);
    }

    void setColors(const QColor& fill, const QColor& text)
    {
        m_fill = fill;
        setTextColor(this, text);
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own on the same widget;
            // two active painters on one widget are not allowed.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_fill);
            // Half the height makes the ends full semicircles: a badge 24 high gets a radius of
            // 12.
            const double radius = height() / 2.0;
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

// Absent and blank values both come out as an empty string, so callers test only isEmpty().
QString trimmedOr(const std::optional<QString>& value)
{
    return text::trimmed(value.value_or(QString()));
}

} // namespace

VideoPlaceholderEmbedCard::VideoPlaceholderEmbedCard(PelorandVideoPlaceholderEmbedData data,
                                                     std::optional<ComposerAttachment> attachment,
                                                     bool readOnly, Services services,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_attachment(std::move(attachment))
    , m_readOnly(readOnly)
    , m_services(std::move(services))
    , m_settings(m_services.settings)
{
    setObjectName(QStringLiteral("composer-video-embed"));
    // From here on the pointer is never null, which rebuildPreview relies on when it dereferences
    // it.
    if (!m_services.files) {
        m_services.files = &composerLocalFiles();
    }
    auto* box = new ComposerMediaPreviewBox(QStringLiteral("composer-video-preview-box"),
                                            kVideoBoxRadius, this);
    m_box = box;
    m_badge = new VideoUploadBadge(box);
    if (!m_readOnly) {
        // A round tonal icon button: it stays readable over any picture.
        m_removeButton = new TonalIconButton(appIcons::close, box);
        m_removeButton->setObjectName(QStringLiteral("composer-video-remove-button"));
        m_removeButton->setToolTip(QStringLiteral("移除视频"));
        m_removeButton->setAccessibleName(QStringLiteral("移除视频"));
        // The handler is looked up at click time, so setOnRemove can replace it without a new
        // connection.
        connect(m_removeButton, &TonalIconButton::clicked, this, [this] {
            if (m_onRemove) {
                m_onRemove();
            }
        });
    }
    // The button is null on a read-only card.
    box->setCorners(m_badge, m_removeButton);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("composer-video-error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kVideoErrorGap);
    layout->addWidget(m_box);
    layout->addWidget(m_error);

    if (m_settings) {
        connect(m_settings, &ChangeNotifier::changed, this,
                &VideoPlaceholderEmbedCard::applyWidthFactors);
    }
    // These calls need the box, the badge and the error label to exist: updateBadge also runs
    // applyStyle, which styles the error label.
    rebuildPreview();
    updateBadge();
    updateError();
    updateButtons();
    followTheme(this, [this] { applyStyle(); });
}

VideoPlaceholderEmbedCard::~VideoPlaceholderEmbedCard() = default;

std::optional<QString>
VideoPlaceholderEmbedCard::badgeTextFor(const std::optional<ComposerAttachment>& attachment)
{
    if (!attachment) {
        return std::nullopt;
    }
    switch (attachment->uploadState) {
    case ComposerUploadState::uploading:
        // Progress is a fraction: 0.426 gives "上传中 43%", and 0.996 already reads 100% while the
        // state is still uploading. The last percent sign stays literal because no digit follows
        // it.
        return QStringLiteral("上传中 %1%").arg(std::lround(attachment->progress * 100));
    case ComposerUploadState::failed:
        return QStringLiteral("上传失败");
    case ComposerUploadState::uploaded:
        return QStringLiteral("已就绪");
    case ComposerUploadState::pending:
        break;
    }
    return std::nullopt;
}

// The record comes first even when its source is remote and the attachment has a local path. With
// a record source of two spaces and a local path "/clips/a.mp4", the result is "/clips/a.mp4".
QString VideoPlaceholderEmbedCard::resolvePreviewSourceUrl(
    const PelorandVideoPlaceholderEmbedData& data,
    const std::optional<ComposerAttachment>& attachment)
{
    QList<std::optional<QString>> candidates{data.sourceUrl};
    if (attachment) {
        candidates << attachment->localPath << attachment->signedRemoteUrl << attachment->remoteUrl;
    }
    for (const auto& candidate : candidates) {
        const QString source = trimmedOr(candidate);
        if (!source.isEmpty()) {
            return source;
        }
    }
    return {};
}

// Anything else counts as local: "/clips/a.mp4" has no scheme, and a file address has a scheme
// outside the list. An empty source also gives false, so the caller has to rule that out itself.
bool VideoPlaceholderEmbedCard::looksLikeRemoteSource(const QString& source)
{
    const QUrl url(source);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("data") || scheme == QLatin1String("blob");
}

void VideoPlaceholderEmbedCard::setData(const PelorandVideoPlaceholderEmbedData& data,
                                        const std::optional<ComposerAttachment>& attachment)
{
    m_data = data;
    m_attachment = attachment;
    // The preview is rebuilt from the members, so both must be stored before this call.
    rebuildPreview();
    updateBadge();
    updateError();
}

void VideoPlaceholderEmbedCard::setOnRemove(RemoveHandler handler)
{
    m_onRemove = std::move(handler);
    updateButtons();
}

LocalVideoPreview* VideoPlaceholderEmbedCard::localPreview() const
{
    // m_kind is tested along with the cast, so the result is null whenever a poster or the
    // fallback is showing.
    return m_kind == PreviewKind::localVideo ? qobject_cast<LocalVideoPreview*>(m_preview.data())
                                             : nullptr;
}

QString VideoPlaceholderEmbedCard::badgeText() const
{
    // isHidden() tells whether the badge itself was hidden; isVisible() would also be false while
    // the card is not yet on screen.
    return m_badge->isHidden() ? QString() : m_badge->text();
}

QString VideoPlaceholderEmbedCard::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

std::pair<double, double> VideoPlaceholderEmbedCard::widthFactors() const
{
    // The pointer is weak, so the defaults also apply once the settings object is gone.
    if (!m_settings) {
        return {kDefaultVideoTriggerFactor, kDefaultVideoTargetFactor};
    }
    return {m_settings->settings().imageShrinkTriggerWidthFactor(),
            m_settings->settings().imageShrinkTargetWidthFactor()};
}

// First decides the kind and its source, then does the least work for it: a local preview is
// updated in place, an unchanged choice keeps its widget, and only the rest is deleted and built
// anew.
void VideoPlaceholderEmbedCard::rebuildPreview()
{
    QString poster = trimmedOr(m_data.posterUrl);
    if (poster.isEmpty() && m_attachment) {
        poster = trimmedOr(m_attachment->thumbnailUrl);
    }
    PreviewKind kind = PreviewKind::fallback;
    QString source;
    std::optional<ComposerImageProvider> provider;
    // A poster settles the matter even when it cannot be shown: with no provider or no loader the
    // fallback appears, and the video source is not tried.
    if (!poster.isEmpty()) {
        provider = resolveComposerImageProvider(poster, *m_services.files);
        kind = provider && m_services.imageLoader ? PreviewKind::poster : PreviewKind::fallback;
        source = poster;
    } else {
        source = resolvePreviewSourceUrl(m_data, m_attachment);
        if (!source.isEmpty() && !looksLikeRemoteSource(source)) {
            kind = PreviewKind::localVideo;
        }
    }
    const auto [trigger, target] = widthFactors();
    // Another path goes to the existing local preview instead of a new widget, so this test has to
    // come before the comparison of keys.
    if (kind == PreviewKind::localVideo && m_kind == PreviewKind::localVideo && localPreview()) {
        localPreview()->setLabel(m_data.label);
        localPreview()->setPath(source);
        m_previewKey = source;
        return;
    }
    // The kind is part of the key because the same source can lead to different previews: poster
    // "a.png" gives "0|a.png" when it can be loaded and "2|a.png" without a loader.
    const QString key = QString::number(int(kind)) + QLatin1Char('|') + source;
    if (m_preview && key == m_previewKey) {
        // This also meets a fallback that replaced a failed poster. showFallback leaves the key
        // alone, so the same poster is not tried again until the choice changes.
        if (auto* fallback = qobject_cast<ComposerVideoFallback*>(m_preview.data())) {
            fallback->setLabel(m_data.label);
        }
        return;
    }
    // Deleting clears the QPointer; with no preview yet this deletes null, which does nothing.
    delete m_preview.data();
    m_previewKey = key;
    m_kind = kind;
    auto* box = static_cast<ComposerMediaPreviewBox*>(m_box);
    if (kind == PreviewKind::poster) {
        auto* image =
            new NetworkImageView(*m_services.imageLoader, provider->url, provider->options);
        image->setObjectName(QStringLiteral("composer-video-preview"));
        image->setAltText(m_data.label);
        auto* shrinkable = new PelorandShrinkableImage(new VideoPosterView(image, nullptr), box);
        shrinkable->setSource(provider->url.toString());
        // Starts with a 16:9 shape; the picture's own size comes in through the imageSizeKnown
        // connection.
        shrinkable->setIntrinsicSize(QSizeF(16, 9));
        shrinkable->setWidthFactors(trigger, target);
        connect(image, &NetworkImageView::imageSizeKnown, shrinkable,
                &PelorandShrinkableImage::setImageSize);
        connect(image, &NetworkImageView::loadFailed, this,
                &VideoPlaceholderEmbedCard::showFallback);
        m_preview = shrinkable;
        // A failure during the image's construction comes before the connection above, so the
        // state is asked for as well. showFallback has then already put its widget in the box,
        // hence the return.
        if (image->isBroken()) {
            showFallback();
            return;
        }
    } else if (kind == PreviewKind::localVideo) {
        m_preview = new LocalVideoPreview(source, m_data.label, trigger, target, m_services.engines,
                                          *m_services.files, box);
    } else {
        m_preview = new ComposerVideoFallback(m_data.label, false, box);
    }
    box->setContent(m_preview);
    m_preview->show();
}

void VideoPlaceholderEmbedCard::showFallback()
{
    // Only a poster can fail this way. Once the fallback is in, m_kind is no longer poster, so a
    // second failure signal changes nothing.
    if (m_kind != PreviewKind::poster) {
        return;
    }
    if (m_preview) {
        // Not from inside the signal of its own picture.
        m_preview->hide();
        // Deferred until control is back in the event loop, since the sender may still be running;
        // hiding it first keeps it from showing beside the fallback.
        m_preview->deleteLater();
    }
    m_kind = PreviewKind::fallback;
    m_preview = new ComposerVideoFallback(m_data.label, false, m_box);
    static_cast<ComposerMediaPreviewBox*>(m_box)->setContent(m_preview);
    m_preview->show();
}

void VideoPlaceholderEmbedCard::updateBadge()
{
    const auto text = badgeTextFor(m_attachment);
    m_badge->setVisible(text.has_value());
    m_badge->setText(text.value_or(QString()));
    // The colours depend on the upload state, so they are set again with each new text.
    applyStyle();
    // The text, and with it the badge's size, may have changed, so the box has to place its
    // corners again.
    static_cast<ComposerMediaPreviewBox*>(m_box)->relayout();
}

void VideoPlaceholderEmbedCard::updateError()
{
    const QString error = m_attachment ? trimmedOr(m_attachment->errorMessage) : QString();
    m_error->setText(error);
    // A hidden label takes no room in the layout, so a card without an error has no gap under its
    // box.
    m_error->setVisible(!error.isEmpty());
}

// The builder sets the handler after construction, so the button starts hidden and appears with
// setOnRemove; an empty handler hides it again.
void VideoPlaceholderEmbedCard::updateButtons()
{
    if (m_removeButton) {
        m_removeButton->setVisible(bool(m_onRemove));
        static_cast<ComposerMediaPreviewBox*>(m_box)->relayout();
    }
}

// Changes the live preview without rebuilding it. The fallback matches neither branch and has no
// factors to take.
void VideoPlaceholderEmbedCard::applyWidthFactors()
{
    const auto [trigger, target] = widthFactors();
    if (auto* local = localPreview()) {
        local->setWidthFactors(trigger, target);
    } else if (auto* shrinkable = qobject_cast<PelorandShrinkableImage*>(m_preview.data())) {
        shrinkable->setWidthFactors(trigger, target);
    }
}

// Serves theme changes as well as updateBadge, so it works out the state from the attachment and
// depends on no argument.
void VideoPlaceholderEmbedCard::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_badge->setFont(PelorandThemeContext::font(this, TextRole::labelMedium));
    auto* badge = static_cast<VideoUploadBadge*>(m_badge);
    // A missing attachment counts as pending and takes the neutral colours below; updateBadge
    // hides the badge in both cases.
    const ComposerUploadState state =
        m_attachment ? m_attachment->uploadState : ComposerUploadState::pending;
    if (state == ComposerUploadState::failed) {
        badge->setColors(scheme.errorContainer, scheme.onErrorContainer);
    } else if (state == ComposerUploadState::uploaded) {
        badge->setColors(scheme.secondaryContainer, scheme.onSecondaryContainer);
    } else {
        QColor fill = scheme.surface;
        // Slightly translucent, so a little of the preview shows through the neutral badge.
        fill.setAlphaF(0.88);
        badge->setColors(fill, scheme.onSurface);
    }
    m_error->setFont(PelorandThemeContext::font(this, TextRole::bodySmall));
    setTextColor(m_error, scheme.error);
}
