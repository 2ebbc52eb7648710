/*
 * Reads the text out of finished blocks and names their kinds. plainText and columnText call each
 * other, so details inside details are read to their full depth.
 */
#include "models/post/post_blocks.h"

#include "models/post/post_text_reading.h"

#include <QStringList>

namespace {

QString documentText(const PostTextContent& text)
{
    return text.document ? postText::readerText(*text.document) : QString();
}

QString columnText(const std::vector<PostBlock>& blocks)
{
    // A block without text still gives a line: "a", an image with no alt and "b" make three lines,
    // the middle one empty.
    QStringList lines;
    for (const PostBlock& block : blocks) {
        lines.append(block.plainText());
    }
    return lines.join(u'\n');
}

} // namespace

QString PostBlock::plainText() const
{
    // kind() is the index of the variant's alternative, so the enum and PostBlockContent must list
    // their kinds in the same order, or std::get throws here.
    switch (kind()) {
    case Kind::text:
        return documentText(std::get<PostTextContent>(content));
    case Kind::image:
        return std::get<PostImageContent>(content).alt;
    case Kind::linkCard:
        return std::get<PostLinkCardContent>(content).data.normalizedTitle();
    case Kind::dice:
        return std::get<PostDiceContent>(content).data.notation();
    case Kind::poll:
        return QString::number(std::get<PostPollContent>(content).voteId);
    case Kind::details: {
        const auto& details = std::get<PostDetailsContent>(content);
        const QString summary = columnText(details.summary);
        const QString body = columnText(details.body);
        // An empty body adds no line break, while an empty summary before a body leaves an empty
        // first line.
        return body.isEmpty() ? summary : summary + u'\n' + body;
    }
    }
    return {};
}

QString postBlockKindName(PostBlock::Kind kind)
{
    // Without a default case, compilers can warn when a new kind is not handled here.
    switch (kind) {
    case PostBlock::Kind::text:
        return QStringLiteral("text");
    case PostBlock::Kind::image:
        return QStringLiteral("image");
    case PostBlock::Kind::linkCard:
        return QStringLiteral("linkCard");
    case PostBlock::Kind::dice:
        return QStringLiteral("dice");
    case PostBlock::Kind::poll:
        return QStringLiteral("poll");
    case PostBlock::Kind::details:
        return QStringLiteral("details");
    }
    return {};
}
