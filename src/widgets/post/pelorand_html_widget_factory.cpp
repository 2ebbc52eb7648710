#include "widgets/post/pelorand_html_widget_factory.h"

#include "models/app_settings.h"
#include "models/post/post_image_urls.h"
#include "services/media/image_loader.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/common/network_image_view.h"
#include "widgets/common/pelorand_shrinkable_image.h"
#include "widgets/common/sheetless_view.h"
#include "widgets/post/dice_widget.h"
#include "widgets/post/html_card_link_widget.h"
#include "widgets/post/pelorand_details_build_op.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_image_layout_size.h"
#include "widgets/post/post_inline_image_loader.h"
#include "widgets/post/post_poll_placeholder.h"
#include "widgets/post/post_text_selection.h"
#include "widgets/post/rich_text_block.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Reserves an image's space until the image view arrives.
class PostImagePlaceholder final : public QWidget {
public:
    explicit PostImagePlaceholder(std::optional<QSizeF> size, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_size(size.value_or(QSizeF(320, 180)))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const double fitted = std::min<double>(width, m_size.width());
        return int(std::ceil(fitted * m_size.height() / std::max(1.0, m_size.width())));
    }
    QSize sizeHint() const override { return m_size.toSize(); }

protected:
    bool event(QEvent* event) override
    {
        return sheetlessView::skips(event) || QWidget::event(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PelorandThemeContext::colorScheme(this).surfaceContainerHighest);
        const double width = std::min<double>(this->width(), m_size.width());
        painter.drawRoundedRect(QRectF(0, 0, width, height()), 8, 8);
    }

private:
    QSizeF m_size;
};

// Turns a click on a view into a tap, with the click cursor.
class TapFilter final : public QObject {
public:
    TapFilter(QWidget* view, std::function<void()> onTap)
        : QObject(view)
        , m_onTap(std::move(onTap))
    {
        view->setCursor(Qt::PointingHandCursor);
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return m_pressed;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            m_pressed = false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const auto* view = static_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton &&
                view->rect().contains(mouse->position().toPoint())) {
                m_onTap();
            }
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace

PelorandHtmlWidgetFactory::PelorandHtmlWidgetFactory(double targetWidthFactor,
                                                     double triggerWidthFactor,
                                                     bool enableImageShrink,
                                                     ImageTapHandler onTapImageAtIndex)
    : m_targetWidthFactor(AppSettings::normalizeImageShrinkTargetWidthFactor(targetWidthFactor))
    , m_triggerWidthFactor(AppSettings::normalizeImageShrinkTriggerWidthFactor(triggerWidthFactor))
    , m_enableImageShrink(enableImageShrink)
    , m_onTapImageAtIndex(std::move(onTapImageAtIndex))
{}

PelorandHtmlWidgetFactory::~PelorandHtmlWidgetFactory() = default;

void PelorandHtmlWidgetFactory::setWidthFactors(double targetWidthFactor, double triggerWidthFactor)
{
    m_targetWidthFactor = AppSettings::normalizeImageShrinkTargetWidthFactor(targetWidthFactor);
    m_triggerWidthFactor = AppSettings::normalizeImageShrinkTriggerWidthFactor(triggerWidthFactor);
    for (PelorandShrinkableImage* image : shrinkableImages()) {
        image->setWidthFactors(m_triggerWidthFactor, m_targetWidthFactor);
    }
}

QList<PelorandShrinkableImage*> PelorandHtmlWidgetFactory::shrinkableImages() const
{
    QList<PelorandShrinkableImage*> images;
    for (const QPointer<PelorandShrinkableImage>& image : m_shrinkableImages) {
        if (image) {
            images.append(image);
        }
    }
    return images;
}

void PelorandHtmlWidgetFactory::tapLink(const QString& href) const
{
    if (m_onLinkTap) {
        m_onLinkTap(href);
    }
}

void PelorandHtmlWidgetFactory::tapImage(std::optional<int> index) const
{
    if (index && m_onTapImageAtIndex) {
        m_onTapImageAtIndex(*index);
    }
}

PostBlockColumn* PelorandHtmlWidgetFactory::buildColumn(std::vector<PostBlock>& blocks,
                                                        QWidget* parent)
{
    auto* column = new PostBlockColumn(parent);
    fillColumn(*column, blocks);
    return column;
}

void PelorandHtmlWidgetFactory::fillColumn(PostBlockColumn& column, std::vector<PostBlock>& blocks)
{
    fillColumnPart(column, blocks, 0, QDeadlineTimer(QDeadlineTimer::Forever));
}

std::size_t PelorandHtmlWidgetFactory::fillColumnPart(PostBlockColumn& column,
                                                      std::vector<PostBlock>& blocks,
                                                      std::size_t from,
                                                      const QDeadlineTimer& deadline)
{
    // Showing a view costs about what making it does: the deadline counts both.
    std::size_t next = from;
    while (next < blocks.size() && (next == from || !deadline.hasExpired())) {
        PostBlock& block = blocks[next++];
        if (QWidget* view = buildBlock(block, &column)) {
            column.appendBlock({view, block.placement, block.kind() == PostBlock::Kind::text});
        }
    }
    column.placeNewBlocks();
    return next;
}

QWidget* PelorandHtmlWidgetFactory::buildBlock(PostBlock& block, QWidget* parent)
{
    switch (block.kind()) {
    case PostBlock::Kind::text:
        return buildText(std::get<PostTextContent>(block.content), parent);
    case PostBlock::Kind::image:
        return buildImage(std::get<PostImageContent>(block.content), parent);
    case PostBlock::Kind::linkCard:
        return buildLinkCard(std::get<PostLinkCardContent>(block.content), parent);
    case PostBlock::Kind::dice:
        return new DiceWidget(std::get<PostDiceContent>(block.content).data, parent);
    case PostBlock::Kind::poll: {
        const qint64 voteId = std::get<PostPollContent>(block.content).voteId;
        return m_pollBuilder ? m_pollBuilder(voteId, parent)
                             : new PostPollPlaceholder(voteId, parent);
    }
    case PostBlock::Kind::details:
        return detailsBuildOp().build(std::get<PostDetailsContent>(block.content), parent);
    }
    return nullptr;
}

QWidget* PelorandHtmlWidgetFactory::buildText(PostTextContent& text, QWidget* parent)
{
    auto* view = new RichTextBlock(std::move(text.document), m_textColors, parent);
    view->setObjectName(QStringLiteral("post-text-block"));
    view->setTextColor(m_textColor);
    view->setLinkColor(m_linkColor);
    QObject::connect(view, &RichTextBlock::linkActivated, view,
                     [this](const QString& href) { tapLink(href); });
    QObject::connect(view, &RichTextBlock::imageActivated, view,
                     [this](int index) { tapImage(index); });
    if (m_selection) {
        m_selection->addBlock(view);
    }
    if (m_imageLoader && !text.inlineImages.isEmpty()) {
        // Pictures inside the text load near the visible part only, as picture blocks do.
        new PostInlineImageLoader(*view, *m_imageLoader, text.inlineImages,
                                  ImageLoadOptions{m_allowLocalImageSources});
    }
    return view;
}

QWidget* PelorandHtmlWidgetFactory::buildImage(const PostImageContent& image, QWidget* parent)
{
    const std::optional<QString> source = normalizePostImageUrl(image.source);
    if (!source) {
        return nullptr;
    }
    const std::optional<QSizeF> intrinsic = postImageLayoutSize(
        image.declaredSize ? image.declaredSize : intrinsicImageSizeFromUrl(*source));
    QWidget* view = nullptr;
    NetworkImageView* networkView = nullptr;
    if (m_imageLoader) {
        // A post can hold hundreds of pictures: each loads near the visible part only, at the
        // size it is shown.
        networkView = new NetworkImageView(*m_imageLoader, QUrl(*source),
                                           ImageLoadOptions{m_allowLocalImageSources},
                                           NetworkImageView::Loading::WhenNear);
        networkView->setIntrinsicSize(intrinsic);
        networkView->setAltText(image.alt);
        view = networkView;
    } else {
        view = new PostImagePlaceholder(intrinsic);
    }
    view->setObjectName(QStringLiteral("post-image"));
    if (!image.heroTag.isEmpty()) {
        view->setProperty("heroTag", image.heroTag);
    }
    if (!image.title.isEmpty()) {
        view->setToolTip(image.title);
    }
    const std::optional<int> index = image.galleryIndex;
    if (m_enableImageShrink) {
        PelorandShrinkableImage::Setup setup{
            *source, intrinsic, m_triggerWidthFactor, m_targetWidthFactor, {}};
        if (index && m_onTapImageAtIndex) {
            setup.tapHandler = [this, index] { tapImage(index); };
        }
        auto* shrinkable = new PelorandShrinkableImage(view, std::move(setup), parent);
        if (networkView) {
            QObject::connect(networkView, &NetworkImageView::imageSizeKnown, shrinkable,
                             &PelorandShrinkableImage::setImageSize);
        }
        m_shrinkableImages.append(shrinkable);
        return shrinkable;
    }
    view->setParent(parent);
    if (index && m_onTapImageAtIndex) {
        new TapFilter(view, [this, index] { tapImage(index); });
    }
    return view;
}

QWidget* PelorandHtmlWidgetFactory::buildLinkCard(const PostLinkCardContent& card, QWidget* parent)
{
    auto* view = new HtmlCardLinkWidget(card.data, parent);
    const QString href = card.data.href.trimmed();
    QObject::connect(view, &HtmlCardLinkWidget::tapped, view, [this, href] { tapLink(href); });
    return view;
}

PelorandDetailsBuildOp& PelorandHtmlWidgetFactory::detailsBuildOp()
{
    if (!m_detailsBuildOp) {
        m_detailsBuildOp = std::make_unique<PelorandDetailsBuildOp>(*this);
    }
    return *m_detailsBuildOp;
}
