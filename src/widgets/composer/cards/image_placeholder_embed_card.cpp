/*
 * Shows an image block as a picture or a fallback, with a caption below and, unless read-only,
 * edit and remove buttons over the picture. A record comes in through the constructor or
 * setData(); rebuildPreview() resolves its source and creates the preview, which showFallback()
 * replaces when loading fails. An edited caption leaves through m_onChanged without touching the
 * card's own record, so it appears only when setData() brings it back.
 */
#include "widgets/composer/cards/image_placeholder_embed_card.h"

#include "services/media/image_loader.h"
#include "theme/app_icons.h"
#include "theme/app_palette.h"
#include "theme/button_variant.h"
#include "theme/pelorand_theme_context.h"
#include "utils/detach.h"
#include "utils/text_rules.h"
#include "viewModels/settings/app_settings_view_model.h"
#include "widgets/common/network_image_view.h"
#include "widgets/common/pelorand_shrinkable_image.h"
#include "widgets/common/theme_hook.h"
#include "widgets/composer/cards/composer_image_fallback.h"
#include "widgets/composer/cards/composer_image_provider.h"
#include "widgets/composer/cards/composer_media_preview_box.h"
#include "widgets/composer/cards/image_caption_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kDefaultImageTriggerFactor = 1.4;
constexpr double kDefaultImageTargetFactor = 0.5;
constexpr double kPreviewRadius = 12;
// The style's buttons keep 12 on each side of the icon.
constexpr int kActionButtonSize = 40;
constexpr int kActionIconSize = 20;
constexpr int kCaptionGap = 12;

// The rounded bar of the card's buttons, on a translucent surface so it reads over any picture.
class ImageActionBar final : public QWidget {
public:
    explicit ImageActionBar(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("composer-image-action-bar"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
        QColor fill = scheme.surfaceContainerHighest;
        fill.setAlphaF(0.92);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Half the height makes the ends full semicircles: with 40-pixel buttons and margins of 2
        // the bar is 44 high and the radius 22. With the edit button alone it is 44 wide too, a
        // circle.
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

QToolButton* imageCardButton(const QString& key, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setFixedSize(kActionButtonSize, kActionButtonSize);
    button->setIconSize(QSize(kActionIconSize, kActionIconSize));
    button->setCursor(Qt::PointingHandCursor);
    setButtonVariant(button, ButtonVariant::text);
    return button;
}

} // namespace

ImagePlaceholderEmbedCard::ImagePlaceholderEmbedCard(PelorandImagePlaceholderEmbedData data,
                                                     bool readOnly, ImageLoader* imageLoader,
                                                     AppSettingsViewModel* settings,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_readOnly(readOnly)
    , m_imageLoader(imageLoader)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("composer-image-embed"));
    auto* box = new ComposerMediaPreviewBox(QStringLiteral("composer-image-preview-box"),
                                            kPreviewRadius, this);
    // m_box has a more general type; the static_casts further down rely on it holding this preview
    // box.
    m_box = box;

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("composer-image-caption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    m_caption->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCaptionGap);
    layout->addWidget(m_box);
    layout->addWidget(m_caption);

    // In a read-only card m_editButton and m_removeButton stay null, which updateButtons() and
    // applyStyle() test for.
    if (!m_readOnly) {
        m_actionBar = new ImageActionBar(m_box);
        m_editButton = imageCardButton(QStringLiteral("composer-image-edit-button"),
                                       QStringLiteral("编辑图片说明"), m_actionBar);
        connect(m_editButton, &QToolButton::clicked, this,
                [this] { detach(editCaption(), this, QStringLiteral("edit an image caption")); });
        m_removeButton = imageCardButton(QStringLiteral("composer-image-remove-button"),
                                         QStringLiteral("移除图片"), m_actionBar);
        connect(m_removeButton, &QToolButton::clicked, this, [this] {
            if (m_onRemove) {
                m_onRemove();
            }
        });
        m_actionBar->layout()->addWidget(m_editButton);
        m_actionBar->layout()->addWidget(m_removeButton);
        box->setCorners(nullptr, m_actionBar);
    }

    // Settings may change while the card is up; the new factors go to the existing preview without
    // loading the picture again.
    if (m_settings) {
        connect(m_settings, &ChangeNotifier::changed, this,
                &ImagePlaceholderEmbedCard::applyWidthFactors);
    }
    rebuildPreview();
    updateCaption();
    updateButtons();
    followTheme(this, [this] { applyStyle(); });
}

// Compares before m_data is overwritten. Only a changed source rebuilds the picture, so a caption
// edit doesn't load it again. Sources are compared trimmed: " a.png" after "a.png" counts as
// unchanged.
void ImagePlaceholderEmbedCard::setData(const PelorandImagePlaceholderEmbedData& data)
{
    const bool sourceChanged = text::trimmed(data.sourceUrl.value_or(QString())) != m_previewSource;
    const bool labelChanged = data.label != m_data.label;
    m_data = data;
    if (sourceChanged) {
        rebuildPreview();
    } else if (labelChanged && m_fallback) {
        m_fallback->setLabel(m_data.label);
    }
    updateCaption();
}

void ImagePlaceholderEmbedCard::setOnRemove(RemoveHandler handler)
{
    m_onRemove = std::move(handler);
    updateButtons();
}

// Null while the fallback is up, even though the card itself is complete.
PelorandShrinkableImage* ImagePlaceholderEmbedCard::preview() const
{
    return m_fallback ? nullptr : m_preview.data();
}

bool ImagePlaceholderEmbedCard::showsFallback() const
{
    return m_fallback != nullptr;
}

void ImagePlaceholderEmbedCard::rebuildPreview()
{
    delete m_preview;
    delete m_fallback;
    // Recorded before the source is resolved, so a bad source is remembered too, and setData()
    // with the same one keeps the fallback.
    m_previewSource = text::trimmed(m_data.sourceUrl.value_or(QString()));
    const std::optional<ComposerImageProvider> provider =
        resolveComposerImageProvider(m_previewSource);
    if (!provider || !m_imageLoader) {
        showFallback();
        return;
    }
    auto* view = new NetworkImageView(*m_imageLoader, provider->url, provider->options);
    view->setObjectName(QStringLiteral("composer-image-preview"));
    view->setAltText(m_data.label);
    auto* shrinkable = new PelorandShrinkableImage(view, m_box);
    shrinkable->setSource(provider->url.toString());
    connect(view, &NetworkImageView::imageSizeKnown, shrinkable,
            &PelorandShrinkableImage::setImageSize);
    connect(view, &NetworkImageView::loadFailed, this, &ImagePlaceholderEmbedCard::showFallback);
    // Set before applyWidthFactors(), which does nothing while m_preview is null.
    m_preview = shrinkable;
    applyWidthFactors();
    static_cast<ComposerMediaPreviewBox*>(m_box)->setContent(shrinkable);
    shrinkable->show();
    // A load that failed before loadFailed was connected would go unnoticed without this check.
    if (view->isBroken()) {
        showFallback();
    }
}

// Swaps the preview for the fallback. One picture can lead here twice, by its signal and by the
// check after building, so the call returns at once when a fallback is already up.
void ImagePlaceholderEmbedCard::showFallback()
{
    if (m_fallback) {
        return;
    }
    if (m_preview) {
        // Not from inside the signal of its own picture.
        m_preview->hide();
        m_preview->deleteLater();
        // Cleared at once: deleteLater() leaves the object alive until the event loop runs, and
        // applyWidthFactors() must not reach it meanwhile.
        m_preview = nullptr;
    }
    m_fallback = new ComposerImageFallback(m_data.label, m_box);
    static_cast<ComposerMediaPreviewBox*>(m_box)->setContent(m_fallback);
    m_fallback->show();
    static_cast<ComposerMediaPreviewBox*>(m_box)->relayout();
}

// Only the label gets the trimmed text; the record keeps its spaces. A caption of spaces alone
// hides the label, and the layout then drops its gap of 12 too.
void ImagePlaceholderEmbedCard::updateCaption()
{
    const QString caption = text::trimmed(m_data.caption.value_or(QString()));
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

void ImagePlaceholderEmbedCard::updateButtons()
{
    if (m_removeButton) {
        // Showing or hiding the button changes the width the bar needs, so the box lays out again.
        m_removeButton->setVisible(bool(m_onRemove));
        static_cast<ComposerMediaPreviewBox*>(m_box)->relayout();
    }
}

void ImagePlaceholderEmbedCard::applyWidthFactors()
{
    if (!m_preview) {
        return;
    }
    double trigger = kDefaultImageTriggerFactor;
    double target = kDefaultImageTargetFactor;
    // Without settings the defaults of 1.4 and 0.5 go to the preview.
    if (m_settings) {
        trigger = m_settings->settings().imageShrinkTriggerWidthFactor();
        target = m_settings->settings().imageShrinkTargetWidthFactor();
    }
    m_preview->setWidthFactors(trigger, target);
}

void ImagePlaceholderEmbedCard::applyStyle()
{
    const ColorScheme scheme = PelorandThemeContext::colorScheme(this);
    m_caption->setFont(PelorandThemeContext::font(this, TextRole::bodyMedium));
    setTextColor(m_caption, scheme.onSurfaceVariant);
    // Both buttons are created together, so testing one covers the other.
    if (m_editButton) {
        m_editButton->setIcon(appIcons::icon(appIcons::pencil, scheme.onSurface, kActionIconSize));
        m_removeButton->setIcon(
            appIcons::icon(appIcons::deleteIcon, scheme.onSurface, kActionIconSize));
    }
}

QCoro::Task<> ImagePlaceholderEmbedCard::editCaption()
{
    // The card can be destroyed while the dialog is open, so the guard is tested before any member
    // is read.
    const QPointer<ImagePlaceholderEmbedCard> guard(this);
    const std::optional<QString> caption =
        co_await showImageCaptionDialog(this, m_data.caption.value_or(QString()));
    // Cancelling gives no value and ends here, but an emptied field gives an empty string, which
    // is passed on as an edit.
    if (!guard || !caption || !m_onChanged) {
        co_return;
    }
    // Copies m_data as it is now, not as it was when the dialog opened, so a record set meanwhile
    // is the one that gets the new caption.
    m_onChanged(m_data.copyWith(*caption, std::nullopt));
}
