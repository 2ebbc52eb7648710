/*
 * Produces plain text from private messages in two ways. Copying a message parses its HTML fully
 * and keeps paragraphs apart, then adds the texts of an attached card. The conversation preview
 * takes a lighter route, stripping tags and decoding a few entities by text replacement, and falls
 * back to a fixed label when nothing is left.
 */
#include "models/private_message/private_message_detail_utils.h"

#include "utils/html/html_parser.h"
#include "utils/html/html_tag_text.h"
#include "utils/media_marker_text.h"
#include "utils/text_rules.h"

#include <QUrl>

namespace privateMessageDetailUtils {

namespace {

const QStringList kBreakTag = {QStringLiteral("br")};
const QStringList kBlockEndTags = {QStringLiteral("p"), QStringLiteral("div"),
                                   QStringLiteral("li")};

// Runs of three or more line feeds become two.
QString collapseBlankLines(const QString& value)
{
    QString out;
    out.reserve(value.size());
    qsizetype run = 0;
    for (const QChar c : value) {
        if (c == u'\n') {
            // The third and later line feeds of a run are dropped: "a\n\n\n\nb" becomes "a\n\nb".
            // Any other character, even a space, starts a new count.
            if (++run > 2) {
                continue;
            }
        } else {
            run = 0;
        }
        out.append(c);
    }
    return out;
}

} // namespace

QString privateMessageHtmlToPlainText(const QString& html)
{
    if (text::trimmed(html).isEmpty()) {
        return QString();
    }
    // Line feeds go in before parsing, because textContent drops the tags and would run the lines
    // together.
    QString marked = htmlTagText::replaceEmptyTags(html, kBreakTag, false, u"\n");
    marked = htmlTagText::replaceEmptyTags(marked, kBlockEndTags, true, u"\n");
    const auto fragment = parseHtmlFragment(marked);
    QString plain = fragment->textContent();
    // No-break spaces become ordinary ones before the final trim.
    plain.replace(QChar(0x00A0), QLatin1Char(' '));
    return text::trimmed(collapseBlankLines(plain));
}

QString buildPrivateMessageCopyableText(const SinglePrivateMessage& message)
{
    QStringList parts;
    // Skips empty parts so that the join leaves no stray blank lines.
    const auto add = [&parts](const QString& value) {
        if (!value.isEmpty()) {
            parts.append(value);
        }
    };
    add(privateMessageHtmlToPlainText(message.content));
    if (message.cardPm) {
        const CardPm& card = *message.cardPm;
        add(text::trimmed(card.title));
        add(text::trimmed(card.intro));
        add(text::trimmed(card.redirection.text));
        // An address that does not parse is copied as written: it is plain text either way.
        const QUrl url(card.redirection.url);
        // An empty address makes an invalid QUrl, so the empty original is used and then skipped.
        add(text::trimmed(url.isValid() ? url.toString() : card.redirection.url));
    }
    return text::trimmed(parts.join(QStringLiteral("\n\n")));
}

QString sanitizedPreviewText(const QString& content)
{
    QString value = mediaMarkerText::keepMarkerToFirstSlash(content);
    value = htmlTagText::replaceEmptyTags(value, kBreakTag, false, u"\n");
    value = htmlTagText::removeTags(value);
    // Entities are decoded only after the tags are gone; otherwise an escaped "&lt;b&gt;" would
    // turn into a tag and be removed instead of shown.
    value.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    return text::trimmed(value);
}

QString sanitizedPreview(const PrivateMessagePeek& conversation)
{
    const QString value = sanitizedPreviewText(conversation.content);
    // Content made only of tags or whitespace also ends up empty here, and then the system flag
    // picks the label.
    if (!value.isEmpty()) {
        return value;
    }
    return conversation.isSystem != 0 ? QStringLiteral("系统消息") : QStringLiteral("暂无消息内容");
}

} // namespace privateMessageDetailUtils
