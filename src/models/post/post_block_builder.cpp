/*
 * Runs each build in a new session made from the stored style, hook and limits, so the builder
 * itself keeps nothing between posts. For long HTML, the caller parses what htmlToParse returns.
 * It then passes build the answer of cutsHtml for the uncut HTML, since the parsed tree does not
 * show that its end is gone.
 */
#include "models/post/post_block_builder.h"

#include "models/post/post_block_build_session.h"
#include "utils/html/html_node.h"

#include <algorithm>

PostElementClaim PostElementClaim::asBlock(PostBlockContent content)
{
    PostElementClaim claim;
    claim.kind = Kind::block;
    claim.block = std::move(content);
    return claim;
}

PostElementClaim PostElementClaim::asText(QString text)
{
    PostElementClaim claim;
    claim.kind = Kind::text;
    claim.text = std::move(text);
    return claim;
}

PostBlockBuilder::PostBlockBuilder(PostTextStyle style, PostElementHook hook,
                                   PostBlockBuilderLimits limits)
    : m_style(std::move(style))
    , m_hook(std::move(hook))
    , m_limits(limits)
{}

PostBlockBuildResult PostBlockBuilder::build(const HtmlNode& fragmentRoot, bool htmlWasCut) const
{
    postBlockBuild::PostBlockBuildSession session(m_style, m_hook, m_limits);
    return session.run(fragmentRoot, htmlWasCut);
}

QString PostBlockBuilder::htmlToParse(const QString& html) const
{
    if (!cutsHtml(html)) {
        return html;
    }
    // A negative limit counts as zero. The HTML is longer than the limit here, so a positive end
    // is a valid index.
    qsizetype end = std::max<qsizetype>(0, m_limits.maxHtmlCharacters);
    // A cut must not split a surrogate pair: with a limit of 10 and an emoji in units 9 and 10,
    // the cut moves back to 9.
    if (end > 0 && html[end].isLowSurrogate()) {
        --end;
    }
    return html.left(end);
}

QString PostBlockBuilder::truncationNotice()
{
    return QStringLiteral("内容过长，后面的部分没有显示。");
}

bool PostBlockBuilder::isInlineSizedImage(const HtmlNode& img)
{
    static const QStringList emojiClasses = {QStringLiteral("emoji"), QStringLiteral("emoticon"),
                                             QStringLiteral("emotion"), QStringLiteral("smiley")};
    for (const QString& name : img.classes()) {
        if (emojiClasses.contains(name.toLower())) {
            return true;
        }
    }
    const auto size = postBlockBuild::declaredSize(img);
    return size && size->width() <= inlineImageMaxSide && size->height() <= inlineImageMaxSide;
}
