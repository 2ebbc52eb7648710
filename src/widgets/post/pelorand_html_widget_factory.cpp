/*
 * Turns the blocks of a parsed post into views and puts them into a column in block order. Filling
 * runs through fillColumnPart(): pictures join as objects the column paints, the other kinds as
 * child widgets from buildBlock(). The loader, colours, selection and poll builder are read while
 * a view is built, so they have to be set before filling starts. Taps come back through tapLink()
 * and tapImage() by lambdas that hold this factory, so it has to outlive taps on the views it
 * built.
 */
#include "widgets/post/pelorand_html_widget_factory.h"

#include "models/app_settings.h"
#include "models/post/post_image_urls.h"
#include "services/media/image_loader.h"
#include "theme/pelorand_theme_context.h"
#include "widgets/post/dice_widget.h"
#include "widgets/post/html_card_link_widget.h"
#include "widgets/post/pelorand_details_build_op.h"
#include "widgets/post/post_block_column.h"
#include "widgets/post/post_image_layout_size.h"
#include "widgets/post/post_inline_image_loader.h"
#include "widgets/post/post_picture.h"
#include "widgets/post/post_poll_placeholder.h"
#include "widgets/post/post_text_selection.h"
#include "widgets/post/rich_text_block.h"

PelorandHtmlWidgetFactory::PelorandHtmlWidgetFactory(double targetWidthFactor,
                                                     double triggerWidthFactor,
                                                     bool enableImageShrink,
                                                     ImageTapHandler onTapImageAtIndex)
    : m_targetWidthFactor(AppSettings::normalizeImageShrinkTargetWidthFactor(targetWidthFactor))
    , m_triggerWidthFactor(AppSettings::normalizeImageShrinkTriggerWidthFactor(triggerWidthFactor))
    , m_enableImageShrink(enableImageShrink)
    , m_onTapImageAtIndex(std::move(onTapImageAtIndex))
{}

// Defined here, where PelorandDetailsBuildOp is a complete type, as the unique_ptr member needs
// for deleting it.
PelorandHtmlWidgetFactory::~PelorandHtmlWidgetFactory() = default;

void PelorandHtmlWidgetFactory::setWidthFactors(double targetWidthFactor, double triggerWidthFactor)
{
    m_targetWidthFactor = AppSettings::normalizeImageShrinkTargetWidthFactor(targetWidthFactor);
    m_triggerWidthFactor = AppSettings::normalizeImageShrinkTriggerWidthFactor(triggerWidthFactor);
    // Columns are held by QPointer, so one deleted in the meantime reads as null and is passed
    // over.
    for (const QPointer<PostBlockColumn>& column : std::as_const(m_columns)) {
        if (column) {
            // The column takes the trigger factor first, the reverse of this method's own order;
            // both are doubles, so the compiler would not notice a swap.
            column->setPictureWidthFactors(m_triggerWidthFactor, m_targetWidthFactor);
        }
    }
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

// A result equal to blocks.size() means that nothing is left. With 10 blocks, from = 4 and a
// deadline already past, block 4 is still built because next equals from, and 5 is returned;
// without that exception a late caller would never get further. Text blocks are emptied as they
// are built, so no range may be filled twice.
std::size_t PelorandHtmlWidgetFactory::fillColumnPart(PostBlockColumn& column,
                                                      std::vector<PostBlock>& blocks,
                                                      std::size_t from,
                                                      const QDeadlineTimer& deadline)
{
    // A column filled in several shares is listed once, so new width factors reach it once.
    if (!m_columns.contains(&column)) {
        m_columns.append(&column);
    }
    // Showing a view costs about what making it does: the deadline counts both.
    std::size_t next = from;
    while (next < blocks.size() && (next == from || !deadline.hasExpired())) {
        PostBlock& block = blocks[next++];
        if (block.kind() == PostBlock::Kind::image) {
            // A picture without a usable address is left out, yet its block counts as done.
            if (auto picture = buildPicture(std::get<PostImageContent>(block.content))) {
                column.appendPicture(std::move(picture), block.placement);
            }
        } else if (QWidget* view = buildBlock(block, &column)) {
            // The last value tells the column that a text block draws the quote rules along its
            // own height, leaving only the gap above it to the column.
            column.appendBlock({view, block.placement, block.kind() == PostBlock::Kind::text});
        }
    }
    // Appending places nothing; the whole share is placed in one go here.
    column.placeNewBlocks();
    return next;
}

QWidget* PelorandHtmlWidgetFactory::buildBlock(PostBlock& block, QWidget* parent)
{
    switch (block.kind()) {
    case PostBlock::Kind::text:
        return buildText(std::get<PostTextContent>(block.content), parent);
    case PostBlock::Kind::image:
        // Painted by the column.
        return nullptr;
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
    // The document is moved out of the block, which cannot be built a second time.
    auto* view = new RichTextBlock(std::move(text.document), m_textColors, parent);
    view->setObjectName(QStringLiteral("post-text-block"));
    view->setTextColor(m_textColor);
    view->setLinkColor(m_linkColor);
    // The view is the context object, so the connection ends with it.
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

std::unique_ptr<PostPicture> PelorandHtmlWidgetFactory::buildPicture(const PostImageContent& image)
{
    const std::optional<QString> source = normalizePostImageUrl(image.source);
    if (!source) {
        return nullptr;
    }
    PostPicture::Setup setup;
    setup.source = *source;
    // A size declared in the post wins over one read from the address; the result sets the space
    // reserved for the picture.
    setup.intrinsicSize = postImageLayoutSize(
        image.declaredSize ? image.declaredSize : intrinsicImageSizeFromUrl(*source));
    setup.alt = image.alt;
    setup.title = image.title;
    setup.heroTag = image.heroTag;
    setup.shrinkable = m_enableImageShrink;
    setup.triggerWidthFactor = m_triggerWidthFactor;
    setup.targetWidthFactor = m_targetWidthFactor;
    // Without a gallery number or a tap handler onTap stays empty. The handler is fixed at
    // construction, so this choice stays right for the picture's whole life.
    if (const std::optional<int> index = image.galleryIndex; index && m_onTapImageAtIndex) {
        setup.onTap = [this, index] { tapImage(index); };
    }
    // A post can hold hundreds of pictures: each loads near the visible part only, at the size
    // it is shown.
    setup.loader = m_imageLoader;
    setup.loadOptions = ImageLoadOptions{m_allowLocalImageSources};
    return std::make_unique<PostPicture>(std::move(setup));
}

QWidget* PelorandHtmlWidgetFactory::buildLinkCard(const PostLinkCardContent& card, QWidget* parent)
{
    auto* view = new HtmlCardLinkWidget(card.data, parent);
    // Copied into the lambda, since the card content belongs to the block and need not last as
    // long as the view.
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
