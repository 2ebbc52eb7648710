#include "services/thread/thread_page_reader.h"

#include "models/model_parsing.h"
#include "models/thread/thread_record_reading.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_raw_text_scanner.h"
#include "utils/text_rules.h"

#include <string>

namespace {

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
    for (const Json& element : value) {
        if (!element.is_object()) {
            throw ThreadPageFormatException(std::string("Page data: an element of ") + kind +
                                            " is not a JSON object.");
        }
        replies.append(SingleReplyFloor::fromJson(element));
    }
    return replies;
}

} // namespace

QString ThreadPageReader::nextDataText(const QString& html)
{
    // One pass over the text answers for ordinary pages; the full parse is the fallback.
    auto lookup = HtmlRawTextScanner::rawTextOfElementById(html, u"__NEXT_DATA__");
    if (lookup.outcome == HtmlRawTextScanner::Lookup::Outcome::found) {
        return std::move(lookup.text);
    }
    if (lookup.outcome == HtmlRawTextScanner::Lookup::Outcome::absent) {
        throw ThreadPageFormatException("The page has no __NEXT_DATA__ element.");
    }
    const auto document = parseHtmlDocument(html);
    const HtmlNode* script = document->querySelector(u"#__NEXT_DATA__");
    if (script == nullptr) {
        throw ThreadPageFormatException("The page has no __NEXT_DATA__ element.");
    }
    return script->innerHtml();
}

ThreadDetail ThreadPageReader::read(const QString& html, int page, const ThreadMain* rememberedMain)
{
    const QString text = nextDataText(html);
    if (text::trimmed(text).isEmpty()) {
        throw ThreadPageFormatException("The __NEXT_DATA__ element is empty.");
    }
    const Json data = json::parse(text.toUtf8());
    const Json& props = requireObject(data, "props");
    const Json& pageProps = requireObject(props, "pageProps");
    const Json& detail = requireObject(pageProps, "detail");
    const Json& thread = requireObject(detail, "thread");

    ThreadDetail result;
    result.thread =
        page > 1 && rememberedMain != nullptr ? *rememberedMain : ThreadMain::fromJson(thread);
    const Json& replies = requireObject(detail, "replies");
    result.topicId =
        thread_record_reading::clampToInt(model_parsing::parseInt(json::member(thread, "topicId")));
    const Json& count = json::member(replies, "count");
    if (!count.is_number_integer()) {
        throw ThreadPageFormatException("Page data: replies.count is not an integer.");
    }
    result.count = thread_record_reading::clampToInt(model_parsing::parseInt(count));
    result.lights = parseReplyList(json::member(detail, "lights"), "lights");
    result.replies = parseReplyList(json::member(replies, "list"), "replies");
    result.page = page;
    result.pageSize = ThreadDetail::defaultPageSize;
    return result;
}
