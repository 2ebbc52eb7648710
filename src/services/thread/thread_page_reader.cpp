/*
 * Turns the HTML of a thread page into a ThreadDetail. The text of the embedded data element is
 * located first, by a quick scan or else a full parse, and then read as JSON. From there the
 * reader walks down props, pageProps and detail to the thread and replies objects. An object or
 * list on this path that is missing or of the wrong kind ends the read with an exception, so a
 * half-filled result is not returned.
 */
#include "services/thread/thread_page_reader.h"

#include "models/model_parsing.h"
#include "models/thread/thread_record_reading.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_raw_text_scanner.h"
#include "utils/text_rules.h"

#include <string>

namespace {

// The returned reference points into parent, so the parsed document must outlive it.
const Json& requireObject(const Json& parent, const char* key)
{
    const Json& value = json::member(parent, key);
    if (!value.is_object()) {
        throw ThreadPageFormatException(std::string("Page data: ") + key +
                                        " is missing or not a JSON object.");
    }
    return value;
}

// kind names the list in errors: "lights" or "replies".
QList<SingleReplyFloor> parseReplyList(const Json& value, const char* kind)
{
    if (!value.is_array()) {
        throw ThreadPageFormatException(std::string("Page data: ") + kind +
                                        " is missing or not a list.");
    }
    QList<SingleReplyFloor> replies;
    replies.reserve(qsizetype(value.size()));
    // One bad element fails the whole list instead of being skipped, so a returned list is as long
    // as the JSON array.
    for (const Json& element : value) {
        if (!element.is_object()) {
            throw ThreadPageFormatException(std::string("Page data: an element of ") + kind +
                                            " is not a JSON object.");
        }
        replies.append(SingleReplyFloor::fromJson(element));
    }
    return replies;
}

// Hands the text of the element with the id __NEXT_DATA__ to `use`. Found by the scanner, the
// text is read where it lies in the page: a page's data runs to megabytes, and a copy of it
// is memory a worker must fault in afresh.
template <typename Use>
auto withNextDataText(const QString& html, Use use)
{
    // One pass over the text answers for ordinary pages; the full parse is the fallback.
    const auto lookup = HtmlRawTextScanner::rawTextOfElementById(html, u"__NEXT_DATA__");
    if (lookup.outcome == HtmlRawTextScanner::Lookup::Outcome::found) {
        return use(lookup.text);
    }
    // Absent is a definite answer and ends the search here; the costly full parse below runs for
    // the remaining outcomes.
    if (lookup.outcome == HtmlRawTextScanner::Lookup::Outcome::absent) {
        throw ThreadPageFormatException("The page has no __NEXT_DATA__ element.");
    }
    const auto document = parseHtmlDocument(html);
    const HtmlNode* script = document->querySelector(u"#__NEXT_DATA__");
    if (script == nullptr) {
        throw ThreadPageFormatException("The page has no __NEXT_DATA__ element.");
    }
    // inner dies when this function returns, so `use` must hand back something that owns its data.
    // Both callers do: one copies to a QString, the other converts to UTF-8.
    const QString inner = script->innerHtml();
    return use(QStringView(inner));
}

} // namespace

QString ThreadPageReader::nextDataText(const QString& html)
{
    return withNextDataText(html, [](QStringView found) { return found.toString(); });
}

ThreadDetail ThreadPageReader::read(const QString& html, int page, const ThreadMain* rememberedMain)
{
    // The blank check runs before parsing, so an empty element is reported as a format error and
    // not as a JSON parse error.
    const QByteArray script = withNextDataText(html, [](QStringView found) {
        if (text::isBlank(found)) {
            throw ThreadPageFormatException("The __NEXT_DATA__ element is empty.");
        }
        return found.toUtf8();
    });
    const Json data = json::parse(script);
    const Json& props = requireObject(data, "props");
    const Json& pageProps = requireObject(props, "pageProps");
    const Json& detail = requireObject(pageProps, "detail");
    const Json& thread = requireObject(detail, "thread");

    ThreadDetail result;
    // Page 3 with a rememberedMain copies that post and leaves the page's own unread; page 1, or a
    // null pointer, reads the page's own.
    result.thread =
        page > 1 && rememberedMain != nullptr ? *rememberedMain : ThreadMain::fromJson(thread);
    const Json& replies = requireObject(detail, "replies");
    // Comes from the page's thread object even when the main post was remembered, which is why
    // that object is required on later pages too.
    result.topicId =
        thread_record_reading::clampToInt(model_parsing::parseInt(json::member(thread, "topicId")));
    const Json& count = json::member(replies, "count");
    // Tested before the conversion, so a count given as the text "12" or as 12.0 is refused.
    if (!count.is_number_integer()) {
        throw ThreadPageFormatException("Page data: replies.count is not an integer.");
    }
    result.count = thread_record_reading::clampToInt(model_parsing::parseInt(count));
    result.lights = parseReplyList(json::member(detail, "lights"), "lights");
    result.replies = parseReplyList(json::member(replies, "list"), "replies");
    // The page number is the caller's and the size a constant; neither is taken from the page
    // data.
    result.page = page;
    result.pageSize = ThreadDetail::defaultPageSize;
    return result;
}
