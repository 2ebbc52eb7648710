#pragma once

#include "models/post/post_blocks.h"
#include "models/post/post_text_style.h"
#include "widgets/post/post_text_selection.h"

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ImageLoader;
class PelorandDetailsBuildOp;
class PostBlockColumn;
class PostPicture;
class QWidget;

// Builds the views of post blocks: text blocks, pictures (shrinkable, tappable, with their hero
// tag and tooltip, painted by their column), link cards, dice, polls and details. It keeps the
// shrink factors and hands new ones to every column it filled, so a settings change needs no
// rebuild.
class PelorandHtmlWidgetFactory {
public:
    using ImageTapHandler = std::function<void(int index)>;
    using LinkTapHandler = std::function<void(const QString& href)>;
    using PollBuilder = std::function<QWidget*(qint64 voteId, QWidget* parent)>;

    // The factors are normalised as the settings normalise them.
    PelorandHtmlWidgetFactory(double targetWidthFactor, double triggerWidthFactor,
                              bool enableImageShrink = true,
                              ImageTapHandler onTapImageAtIndex = {});
    ~PelorandHtmlWidgetFactory();
    PelorandHtmlWidgetFactory(const PelorandHtmlWidgetFactory&) = delete;
    PelorandHtmlWidgetFactory& operator=(const PelorandHtmlWidgetFactory&) = delete;

    double targetWidthFactor() const { return m_targetWidthFactor; }
    double triggerWidthFactor() const { return m_triggerWidthFactor; }
    bool enableImageShrink() const { return m_enableImageShrink; }
    bool hasImageTap() const { return bool(m_onTapImageAtIndex); }
    void setWidthFactors(double targetWidthFactor, double triggerWidthFactor);

    // Where the pictures come from; without a loader images keep their reserved space.
    void setImageLoader(ImageLoader* loader) { m_imageLoader = loader; }
    // Local (file:, asset:) image sources, for the composer's own previews only.
    void setAllowLocalImageSources(bool allow) { m_allowLocalImageSources = allow; }
    void setLinkTapHandler(LinkTapHandler handler) { m_onLinkTap = std::move(handler); }
    void setPollBuilder(PollBuilder builder) { m_pollBuilder = std::move(builder); }
    // Text blocks join this selection; their documents carry these colours.
    void setTextSelection(PostTextSelection* selection) { m_selection = selection; }
    void setTextColors(const PostTextColors& colors) { m_textColors = colors; }
    // A text colour of the caller's instead of the theme's; none when invalid.
    void setTextColor(const QColor& color) { m_textColor = color; }
    void setLinkColor(const QColor& color) { m_linkColor = color; }

    PostBlockColumn* buildColumn(std::vector<PostBlock>& blocks, QWidget* parent);
    // Adds the views of the blocks to a column.
    void fillColumn(PostBlockColumn& column, std::vector<PostBlock>& blocks);
    // Adds the views of the blocks from `from` on, at least one, until the deadline has passed;
    // returns where the next call goes on.
    std::size_t fillColumnPart(PostBlockColumn& column, std::vector<PostBlock>& blocks,
                               std::size_t from, const QDeadlineTimer& deadline);
    // Null when the block shows nothing or is a picture (see buildPicture).
    QWidget* buildBlock(PostBlock& block, QWidget* parent);
    QWidget* buildText(PostTextContent& text, QWidget* parent);
    // Null when the picture has no usable address.
    std::unique_ptr<PostPicture> buildPicture(const PostImageContent& image);
    QWidget* buildLinkCard(const PostLinkCardContent& card, QWidget* parent);
    // Created at its first use, then kept.
    PelorandDetailsBuildOp& detailsBuildOp();

    // What a tap on a link of the built views does: the link tap handler, when there is one.
    void tapLink(const QString& href) const;

private:
    void tapImage(std::optional<int> index) const;

    double m_targetWidthFactor;
    double m_triggerWidthFactor;
    bool m_enableImageShrink;
    ImageTapHandler m_onTapImageAtIndex;
    LinkTapHandler m_onLinkTap;
    PollBuilder m_pollBuilder;
    ImageLoader* m_imageLoader = nullptr;
    bool m_allowLocalImageSources = false;
    QPointer<PostTextSelection> m_selection;
    PostTextColors m_textColors = PostTextColors::light();
    QColor m_textColor;
    QColor m_linkColor;
    std::unique_ptr<PelorandDetailsBuildOp> m_detailsBuildOp;
    QList<QPointer<PostBlockColumn>> m_columns;
};
