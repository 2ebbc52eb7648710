// The texts other people write into mentions and conversations: the media-marker cuts, the tag
// rules, the quote's HTML and its length rule, a conversation's preview and the plain and copy
// texts of a message. Below 4 KB each linear scan must give exactly what its regular
// expression gives; any difference stops the run with a message.
#include "fuzz_support.h"

#include "models/mention/mention_texts.h"
#include "models/private_message/private_message_detail_utils.h"
#include "utils/html/html_tag_text.h"
#include "utils/media_marker_text.h"

#include <QRegularExpression>

namespace {

constexpr const char* kTarget = "fuzz_message_texts";
// Compared with QString::size(), so it counts UTF-16 units, not input bytes: 6000 bytes of
// three-byte characters become 2000 units and are checked, while 4096 ASCII bytes are not.
constexpr qsizetype kPatternCheckLimit = 4 * 1024;

void expectSame(const QString& scanned, const QString& byPattern, const char* rule)
{
    if (scanned != byPattern) {
        fuzz::fail(kTarget, QStringLiteral("the scan of %1 differs from its pattern")
                                .arg(QString::fromLatin1(rule)));
    }
}

// The patterns are compiled once and serve as the reference for the scans. QString's replace and
// remove change the string in place, so each pattern works on its own copy and every rule starts
// from the same text.
void checkAgainstPatterns(const QString& text)
{
    static const QRegularExpression markerOnly(mediaMarkerText::keepMarkerOnlyPattern());
    static const QRegularExpression markerToSlash(mediaMarkerText::keepMarkerToFirstSlashPattern());
    // At least one character must stand between the brackets: "a<>b" stays whole, while "a<<b>c"
    // becomes "ac", because the class also accepts a second "<".
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>"),
                                           QRegularExpression::CaseInsensitiveOption);
    // White space may follow the name but not precede it: "</DIV >" becomes a line break, "</
    // div>" stays.
    static const QRegularExpression blockEnds(QStringLiteral("</(?:p|div|li)\\s*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Puts back what the pattern's first group captured, so only the rest of a marker is cut.
    const QString group = QStringLiteral("\\1");
    expectSame(mediaMarkerText::keepMarkerOnly(text), QString(text).replace(markerOnly, group),
               "the marker-only rule");
    expectSame(mediaMarkerText::keepMarkerToFirstSlash(text),
               QString(text).replace(markerToSlash, group), "the marker-to-slash rule");
    expectSame(htmlTagText::removeTags(text), QString(text).remove(tags), "the tag rule");
    expectSame(htmlTagText::replaceEmptyTags(text, {QStringLiteral("br")}, false, u"\n"),
               QString(text).replace(breaks, QStringLiteral("\n")), "the line break rule");
    expectSame(
        htmlTagText::replaceEmptyTags(
            text, {QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("li")}, true, u"\n"),
        QString(text).replace(blockEnds, QStringLiteral("\n")), "the block end rule");
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QString text = fuzz::text(data, size);
    {
        // The block ends the bound before the pattern checks, so time spent in the regular
        // expressions is not charged to the readers.
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        (void)mentionText::sanitizePostContent(text);
        (void)mentionText::sanitizeQuoteContent(text);
        // The collapse rule gets the HTML built from the text, not the raw input.
        const QString quote = mentionText::quoteHtml(text);
        (void)mentionText::quoteCollapses(quote);
        (void)privateMessageDetailUtils::sanitizedPreviewText(text);
        (void)privateMessageDetailUtils::privateMessageHtmlToPlainText(text);
        // The same text fills the message and the card's text fields, so one input reaches both
        // parts of the copy text.
        SinglePrivateMessage message;
        message.content = text;
        CardPm card;
        card.title = text;
        card.intro = text;
        card.redirection.text = text;
        card.redirection.url = text;
        message.cardPm = card;
        (void)privateMessageDetailUtils::buildPrivateMessageCopyableText(message);
    }
    if (text.size() < kPatternCheckLimit) {
        checkAgainstPatterns(text);
    }
    return 0;
}
