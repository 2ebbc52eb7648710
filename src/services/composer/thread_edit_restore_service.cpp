/*
 * Turns the data of an edit page into what the composer needs: Quill operations, attachments, the
 * poll's id and the publish options. restore() takes the body from the HTML first and from the
 * JSON v3 document second, and separately gathers the poll from JSON v3 and the app JSON, patching
 * it into the finished operations last. JsonV3Restore walks the document recursively: block nodes
 * return operations with attachments, inline nodes append to an array passed in. One
 * RestoreProcessingContext runs through a whole walk, so image and video numbers continue inside
 * nested notes.
 */
#include "services/composer/thread_edit_restore_service.h"

#include "models/composer/quill_embed_keys.h"
#include "models/model_parsing.h"
#include "services/composer/thread_edit_html_restore.h"
#include "utils/text_rules.h"

#include <limits>
#include <utility>
#include <vector>

namespace {

namespace html_restore = thread_edit_html_restore;
using html_restore::DeltaTransformResult;
using html_restore::RestoreProcessingContext;

const QString kMissingBody = QStringLiteral("编辑页缺少正文内容，暂时无法恢复。");
const QString kNoRestorableBody = QStringLiteral("编辑页缺少可恢复的正文结构，暂时无法恢复。");

using Operations = std::optional<Json>;
using Restored = std::optional<DeltaTransformResult>;

QString textOf(const Json& value)
{
    return model_parsing::parseString(value);
}

QString trimmedTextOf(const Json& value)
{
    return text::trimmed(textOf(value));
}

const Json& objectOrEmpty(const Json& value)
{
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

const Json& attrsOf(const Json& node)
{
    return objectOrEmpty(json::member(node, "attrs"));
}

QString typeOf(const Json& node)
{
    return trimmedTextOf(json::member(node, "type"));
}

// Quill keeps a line's format on the "\n" that ends it, so this is where alignment, header and
// list attributes go. Null attributes leave the member out altogether.
Json newline(Json attributes = nullptr)
{
    Json operation = Json::object();
    operation["insert"] = "\n";
    if (!attributes.is_null()) {
        operation["attributes"] = std::move(attributes);
    }
    return operation;
}

void appendAll(Json& to, Json from)
{
    for (auto& operation : from) {
        to.push_back(std::move(operation));
    }
}

// Operations and attachments are appended together, which keeps both in document order.
void appendResult(DeltaTransformResult& to, DeltaTransformResult from)
{
    appendAll(to.deltaJson, std::move(from.deltaJson));
    to.attachments.append(std::move(from.attachments));
}

// Whether any value inside is nested deeper than the limit, found without recursion. The
// restore copies leaf values (a poll's attributes, an address), and copying recurses once per
// level, so only documents within the parser's own cap are restored.
bool nestedDeeperThan(const Json& root, int limit)
{
    // The root counts as depth 1 and scalars do not count: with a limit of 1, [1] passes and [[1]]
    // is too deep. The stack holds pointers into root, so nothing is copied before the depth is
    // known.
    std::vector<std::pair<const Json*, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) {
            continue;
        }
        if (depth > limit) {
            return true;
        }
        for (const Json& child : *value) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return false;
}

// The whole JSON v3 restore of one document. Every step answers none when its node cannot be
// restored, and a none anywhere makes the whole document unusable.
class JsonV3Restore {
public:
    explicit JsonV3Restore(RestoreProcessingContext& context)
        : m_context(context)
    {}

    Restored document(const Json& map)
    {
        // The depth check stands before the walk because the steps below copy values out of the
        // map.
        if (!map.is_object() || map.empty() || typeOf(map) != u"doc" ||
            nestedDeeperThan(map, json::maxDepth)) {
            return std::nullopt;
        }
        const Json& content = json::member(map, "content");
        if (!content.is_array() || content.empty()) {
            return std::nullopt;
        }
        return blockNodes(content);
    }

private:
    // Counts the block levels entered, so that a hostile document cannot exhaust the stack.
    class Level {
    public:
        // Raised here and lowered in the destructor, so every early return leaves the count
        // balanced. Copying is deleted because a copy would lower it a second time.
        explicit Level(int& depth)
            : m_depth(depth)
        {
            ++m_depth;
        }
        ~Level() { --m_depth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        bool tooDeep() const { return m_depth > ThreadEditRestoreService::kMaxJsonV3Depth; }

    private:
        int& m_depth;
    };

    // Runs for the document and for each restored note body. The level count is shared with
    // list(), so notes and lists nested in one another add up towards the same limit.
    Restored blockNodes(const Json& nodes)
    {
        const Level level(m_depth);
        if (level.tooDeep()) {
            return std::nullopt;
        }
        DeltaTransformResult result;
        for (const Json& node : nodes) {
            if (!node.is_object()) {
                return std::nullopt;
            }
            Restored restored = blockNode(node);
            if (!restored) {
                return std::nullopt;
            }
            appendResult(result, std::move(*restored));
        }
        // Done after all siblings are joined, because whether an embed needs a "\n" before or
        // after it depends on its neighbours.
        result.deltaJson = html_restore::ensureBlockEmbedsStandalone(result.deltaJson);
        return result;
    }

    // Uses the same payload form as the HTML restore's tokens, so an image or poll is built by the
    // same code from either source. The shared context gives it its number.
    Restored embed(Json payload)
    {
        return html_restore::buildEmbedTransformFromPayload(payload, m_context);
    }

    // Dispatches on the trimmed type name. A type not listed here ends in none, which blockNodes
    // passes up until the document as a whole is given up.
    Restored blockNode(const Json& node)
    {
        const QString type = typeOf(node);
        const Json& attrs = attrsOf(node);
        if (type == u"paragraph") {
            return withoutAttachments(paragraph(node));
        }
        if (type == u"heading") {
            return withoutAttachments(heading(node));
        }
        if (type == u"image") {
            return embed(Json{{"type", "image"}, {"src", json::member(attrs, "src")}});
        }
        if (type == u"video") {
            return embed(Json{{"type", "video"},
                              {"src", json::member(attrs, "src")},
                              {"poster", json::member(attrs, "poster")}});
        }
        if (type == u"vote") {
            return embed(Json{{"type", "vote"}, {"payload", attrs}});
        }
        if (type == u"hr") {
            return embed(Json{{"type", "divider"}});
        }
        if (type == u"cardLink") {
            return embed(Json{{"type", "cardLink"},
                              {"href", json::member(attrs, "href")},
                              {"title", json::member(attrs, "title")},
                              {"target", json::member(attrs, "target")}});
        }
        if (type == u"details") {
            return details(node);
        }
        if (type == u"ol" || type == u"ul") {
            return list(node, 0, type == u"ol" ? "ordered" : "bullet");
        }
        // A link standing directly among blocks has no paragraph to end its line, so it gets a
        // "\n" of its own.
        if (type == u"link") {
            Json operations = Json::array();
            if (!inlineNode(node, operations)) {
                return std::nullopt;
            }
            operations.push_back(newline());
            return withoutAttachments(std::move(operations));
        }
        return std::nullopt;
    }

    static Restored withoutAttachments(Operations operations)
    {
        if (!operations) {
            return std::nullopt;
        }
        DeltaTransformResult result;
        result.deltaJson = std::move(*operations);
        return result;
    }

    // Restores the inline content and closes it with one "\n" that carries the alignment. The text
    // Hi with textAlign center gives {"insert":"Hi"} and
    // {"insert":"\n","attributes":{"align":"center"}}; missing content gives an empty line.
    Operations paragraph(const Json& node)
    {
        const Json& content = json::member(node, "content");
        if (!content.is_null() && !content.is_array()) {
            return std::nullopt;
        }
        Operations operations = Json::array();
        if (content.is_array() && !inlineNodes(content, *operations)) {
            return std::nullopt;
        }
        Json attributes;
        if (const QString align = trimmedTextOf(json::member(attrsOf(node), "textAlign"));
            !align.isEmpty()) {
            attributes = Json{{"align", json::toStd(align)}};
        }
        operations->push_back(newline(std::move(attributes)));
        return operations;
    }

    // Builds on paragraph() and adds the level to its closing line break, keeping the alignment:
    // level 2, centred, ends in {"align":"center","header":2}. A missing level reads as 0 and is
    // refused like any other outside 1 to 6.
    Operations heading(const Json& node)
    {
        const qint64 level = model_parsing::parseInt(json::member(attrsOf(node), "level"), 0);
        if (level < 1 || level > 6) {
            return std::nullopt;
        }
        Operations operations = paragraph(node);
        if (!operations) {
            return std::nullopt;
        }
        // back() is valid because a successful paragraph() ends with a line break, even for empty
        // content.
        Json& closing = operations->back();
        Json attributes = objectOrEmpty(json::member(closing, "attributes"));
        attributes["header"] = level;
        closing["attributes"] = std::move(attributes);
        return operations;
    }

    // The attributes of a text's marks; none when any mark is not one the composer knows.
    static Json markAttributes(const Json& marks)
    {
        if (!marks.is_array()) {
            return nullptr;
        }
        Json attributes = Json::object();
        // All marks merge into one object, so bold plus a textStyle with fontColor red gives
        // {"bold":true,"color":"red"}. When two marks set the same colour key, the later one wins.
        for (const Json& mark : marks) {
            if (!mark.is_object()) {
                return nullptr;
            }
            const QString type = typeOf(mark);
            if (type == u"bold" || type == u"italic" || type == u"underline" || type == u"strike") {
                attributes[json::toStd(type)] = true;
            } else if (type == u"textStyle") {
                const Json& attrs = attrsOf(mark);
                if (const QString color = trimmedTextOf(json::member(attrs, "fontColor"));
                    !color.isEmpty()) {
                    attributes["color"] = json::toStd(color);
                }
                if (const QString background =
                        trimmedTextOf(json::member(attrs, "backgroundColor"));
                    !background.isEmpty()) {
                    attributes["background"] = json::toStd(background);
                }
            } else {
                return nullptr;
            }
        }
        return attributes.empty() ? Json(nullptr) : attributes;
    }

    // Appends the operations of one inline node; false when it cannot be restored.
    static bool inlineNode(const Json& node, Json& operations)
    {
        if (!node.is_object()) {
            return false;
        }
        const QString type = typeOf(node);
        if (type == u"text") {
            const QString text = textOf(json::member(node, "text"));
            const Json& marks = json::member(node, "marks");
            if (!marks.is_null() && !marks.is_array()) {
                return false;
            }
            Json attributes = markAttributes(marks);
            // markAttributes answers null both for absent marks and for refused ones, so the array
            // is looked at too: no marks or an empty array is plain text, while a non-empty array
            // with a null result refuses the node.
            if (!marks.is_null() && !marks.empty() && attributes.is_null()) {
                return false;
            }
            // Empty text adds no operation but still counts as restored, once its marks have been
            // checked.
            if (!text.isEmpty()) {
                Json operation = Json::object();
                operation["insert"] = json::toStd(text);
                if (!attributes.is_null()) {
                    operation["attributes"] = std::move(attributes);
                }
                operations.push_back(std::move(operation));
            }
            return true;
        }
        if (type == u"hardBreak") {
            // Plain here; inside a list item, listItem() gives this line break its list attributes
            // afterwards.
            operations.push_back(newline());
            return true;
        }
        if (type == u"link") {
            const Json& attrs = attrsOf(node);
            const QString href = trimmedTextOf(json::member(attrs, "href"));
            const Json& titleValue = json::member(attrs, "title");
            // A missing title shows the address as the link's text. A title that is present but
            // blank does not fall back, and the node is refused.
            const QString title = text::trimmed(titleValue.is_null() ? href : textOf(titleValue));
            if (href.isEmpty() || title.isEmpty()) {
                return false;
            }
            operations.push_back(Json{{"insert", json::toStd(title)},
                                      {"attributes", Json{{"link", json::toStd(href)}}}});
            return true;
        }
        return false;
    }

    // On failure the array may already hold the operations of earlier nodes, so a caller has to
    // discard it, as paragraph() does.
    static bool inlineNodes(const Json& nodes, Json& operations)
    {
        for (const Json& node : nodes) {
            if (!inlineNode(node, operations)) {
                return false;
            }
        }
        return true;
    }

    // depth is the indent of the list's lines and starts at 0 for each outermost list, while the
    // level guard counts the recursion as a whole. Items accept paragraphs and lists alone, so no
    // block embed arises here and no standalone pass is needed.
    Restored list(const Json& node, int depth, const char* listType)
    {
        const Level level(m_depth);
        const Json& content = json::member(node, "content");
        if (level.tooDeep() || !content.is_array()) {
            return std::nullopt;
        }
        DeltaTransformResult result;
        for (const Json& item : content) {
            if (!item.is_object() || typeOf(item) != u"li") {
                return std::nullopt;
            }
            Restored restored = listItem(item, depth, listType);
            if (!restored) {
                return std::nullopt;
            }
            appendResult(result, std::move(*restored));
        }
        return result;
    }

    // Adds to the attributes already on the line, so an aligned item keeps its alignment. The top
    // level has no indent member: depth 0 gives {"list":"bullet"} and depth 2 gives
    // {"indent":2,"list":"bullet"}.
    static Json listLineAttributes(Json attributes, int depth, const char* listType)
    {
        if (!attributes.is_object()) {
            attributes = Json::object();
        }
        attributes["list"] = listType;
        if (depth > 0) {
            attributes["indent"] = depth;
        }
        return attributes;
    }

    // Flattens an item into lines, since Quill has no nested lists, just lines with an indent.
    // Nested lists follow in place with depth + 1, each with its own list type.
    Restored listItem(const Json& node, int depth, const char* listType)
    {
        const Json& content = json::member(node, "content");
        if (!content.is_array()) {
            return std::nullopt;
        }
        DeltaTransformResult result;
        bool heldParagraph = false;
        for (const Json& child : content) {
            if (!child.is_object()) {
                return std::nullopt;
            }
            const QString type = typeOf(child);
            if (type == u"paragraph") {
                Operations operations = paragraph(child);
                if (!operations) {
                    return std::nullopt;
                }
                for (Json& operation : *operations) {
                    const Json& insert = json::member(operation, "insert");
                    // Each line break in the paragraph needs the list attributes, not just the
                    // last. A bullet with a, a hardBreak and b becomes two bullet lines; without
                    // this the first would drop out of the list. The string test comes first
                    // because get_ref throws on any other type.
                    if (insert.is_string() &&
                        insert.get_ref<const std::string&>().find('\n') != std::string::npos) {
                        operation["attributes"] = listLineAttributes(
                            json::member(operation, "attributes"), depth, listType);
                    }
                }
                appendAll(result.deltaJson, std::move(*operations));
                heldParagraph = true;
            } else if (type == u"ol" || type == u"ul") {
                Restored nested = list(child, depth + 1, type == u"ol" ? "ordered" : "bullet");
                if (!nested) {
                    return std::nullopt;
                }
                appendResult(result, std::move(*nested));
            } else {
                return std::nullopt;
            }
        }
        // The list attributes live on a line break, so an item without a paragraph needs one
        // added. An item with empty content thus becomes one empty bullet or number.
        if (!heldParagraph) {
            result.deltaJson.push_back(newline(listLineAttributes(nullptr, depth, listType)));
        }
        return result;
    }

    // Restores a note's content as a separate set of operations and packs it into one block embed.
    Restored details(const Json& node)
    {
        const Json& content = json::member(node, "content");
        if (!content.is_null() && !content.is_array()) {
            return std::nullopt;
        }
        const Json& attrs = attrsOf(node);
        // With a limit of 2, a note and a note inside it are restored, and a third level lands
        // here. Its payload carries the summary and the open flag but not the content.
        if (m_context.detailsDepth >= html_restore::kMaxDetailsDepth) {
            // Each level is written into the one above as an escaped JSON text, which doubles
            // its escapes: deeper notes stay unsupported blocks, as in the HTML restore.
            return embed(Json{{"type", "details"},
                              {"summary", json::member(attrs, "summary")},
                              {"open", json::member(attrs, "open")}});
        }
        DeltaTransformResult body;
        if (content.is_array() && !content.empty()) {
            // Raised just around the body's walk and lowered before the result is checked, so a
            // body that fails leaves the count as it was.
            ++m_context.detailsDepth;
            Restored restored = blockNodes(content);
            --m_context.detailsDepth;
            if (!restored) {
                return std::nullopt;
            }
            body = std::move(*restored);
        } else {
            // An empty note still needs one line, as a Quill document ends in a line break.
            body.deltaJson.push_back(newline());
        }
        PelorandDetailsEmbedData data;
        data.summary =
            model_parsing::parseString(json::member(attrs, "summary"), QStringLiteral("补充说明"));
        data.bodyDeltaJson =
            QuillDelta::fromJson(html_restore::ensureTrailingNewline(body.deltaJson));
        data.initiallyExpanded = model_parsing::parseBool(json::member(attrs, "open"));
        DeltaTransformResult result;
        result.deltaJson.push_back(html_restore::buildEmbedOperation(data));
        // The embed holds the body's operations; its attachments move up to the enclosing result,
        // so images inside notes end up in the post's one list.
        result.attachments = std::move(body.attachments);
        return result;
    }

    // Held by reference, so the context must outlive the restore.
    RestoreProcessingContext& m_context;
    int m_depth = 0;
};

// The body's operations and attachments from the source that gives them.
DeltaTransformResult restorePrimaryBodyToDelta(const QString& html, const Json& jsonV3)
{
    // Tries the HTML first and stops there if it gives any operations. The JSON v3 document is
    // read when the HTML is blank or gave none.
    DeltaTransformResult fromHtml;
    if (!text::trimmed(html).isEmpty()) {
        RestoreProcessingContext context;
        fromHtml = html_restore::restoreHtmlToDelta(html, context);
        if (!fromHtml.deltaJson.empty()) {
            return fromHtml;
        }
    }
    // A fresh context, so numbering starts at 1 again whatever the HTML attempt has counted.
    RestoreProcessingContext context;
    if (Restored fromJson = JsonV3Restore(context).document(jsonV3)) {
        return std::move(*fromJson);
    }
    // Blank HTML with an unusable document leaves nothing to edit and throws. HTML that has text
    // but gave no operations is returned as an empty body instead, to which restore() adds a line
    // break.
    if (text::trimmed(html).isEmpty()) {
        throw ThreadEditRestoreException(kNoRestorableBody);
    }
    return fromHtml;
}

// Reads a poll from either source, as the attributes of a vote node and the app JSON's voteInfo
// are read by the same member names. The title fallback serves a payload without a title of its
// own.
std::optional<RestoredVoteData> buildVoteDataFromPayload(const QString& titleFallback,
                                                         const Json& payload)
{
    if (!payload.is_object() || payload.empty()) {
        return std::nullopt;
    }
    const Json& voteType = json::member(payload, "voteType");
    PelorandVoteEmbedData vote;
    // voteType goes before type, which is read when voteType is missing or null.
    vote.type = pelorandVoteTypeFromText(
        textOf(voteType.is_null() ? json::member(payload, "type") : voteType));
    vote.title = model_parsing::parseString(json::member(payload, "title"), titleFallback);
    const qint64 limit = model_parsing::parseInt(json::member(payload, "limit"), 1);
    // Limited while still 64 bits wide, so the cast cannot wrap: 0 or -3 becomes 1, and 3000000000
    // becomes the largest int.
    vote.userOptionLimit =
        limit < 1 ? 1 : int(qMin<qint64>(limit, std::numeric_limits<int>::max()));
    const auto duration = model_parsing::parseNullableInt(json::member(payload, "duration"));
    // Durations of 1 to 7 days are kept; 0, 8 or a missing value leaves the deadline unset, which
    // lets extractVoteData fill it from the other source.
    vote.deadlineDays = duration && *duration >= 1 && *duration <= 7
                            ? std::optional<int>(int(*duration))
                            : std::nullopt;

    QList<PelorandVoteOptionEmbedData> options;
    const Json& originChoices = json::member(payload, "originChoices");
    // originChoices is preferred, but an empty list there falls back to choices.
    const bool fromOrigin = originChoices.is_array() && !originChoices.empty();
    const Json& choices = fromOrigin ? originChoices : json::member(payload, "choices");
    if (choices.is_array()) {
        for (const Json& choice : choices) {
            PelorandVoteOptionEmbedData option;
            if (choice.is_object()) {
                const Json& name = json::member(choice, "name");
                option.text = textOf(name.is_null() ? json::member(choice, "content") : name);
                option.imageLabel = option.text;
                option.imageUrl = model_parsing::parseNullableString(
                    json::member(json::member(choice, "image"), "remoteUrl"));
            } else if (fromOrigin) {
                // In originChoices an entry that is no object is skipped. In choices it is taken
                // as the option's text, so ["Yes","No"] gives two options.
                continue;
            } else {
                option.text = json::textForm(choice);
            }
            options.append(std::move(option));
        }
    }
    // Counted after skipping: three entries of which one is usable give no poll, and the body then
    // stays as it was restored.
    if (options.size() < 2) {
        return std::nullopt;
    }
    vote.options = std::move(options);
    return RestoredVoteData{model_parsing::parseNullableInt(json::member(payload, "voteId")),
                            std::move(vote)};
}

std::optional<RestoredVoteData> extractVoteDataFromJsonV3(const Json& jsonV3)
{
    const Json& content = json::member(jsonV3, "content");
    if (!content.is_array()) {
        return std::nullopt;
    }
    // Looks at the document's top level, not inside notes. The first vote node decides: if it has
    // fewer than two options the answer is none, and later nodes are not tried.
    for (const Json& node : content) {
        const Json& type = json::member(node, "type");
        if (node.is_object() && !type.is_null() && json::textForm(type) == u"vote") {
            return buildVoteDataFromPayload(QString(), attrsOf(node));
        }
    }
    return std::nullopt;
}

std::optional<RestoredVoteData> extractVoteDataFromAppJson(const std::optional<Json>& appJson)
{
    if (!appJson || !appJson->is_object() || appJson->empty()) {
        return std::nullopt;
    }
    const Json& data = objectOrEmpty(json::member(*appJson, "data"));
    const Json& voteInfo = objectOrEmpty(json::member(data, "voteInfo"));
    if (voteInfo.empty()) {
        return std::nullopt;
    }
    // The poll's title falls back to the title of the surrounding data object when voteInfo has
    // none.
    return buildVoteDataFromPayload(textOf(json::member(data, "title")), voteInfo);
}

// Puts the gathered poll over the body's own version of it. The body must already end in a line
// break, so that a poll appended at the end starts on a line of its own.
Json patchVoteEmbedData(Json operations, const std::optional<RestoredVoteData>& vote)
{
    if (!vote) {
        return operations;
    }
    // Built from pointer and length, so the key need not end in a zero byte.
    const std::string placeholderKey(quill_embed_keys::kVotePlaceholder.data(),
                                     std::size_t(quill_embed_keys::kVotePlaceholder.size()));
    for (Json& operation : operations) {
        const Json& insert = json::member(operation, "insert");
        if (insert.is_object() && insert.contains(placeholderKey)) {
            // Replaces the first poll and returns at once; insert refers into the old operation
            // and must not be used after this assignment. Further polls stay as they are.
            operation = html_restore::buildEmbedOperation(vote->embedData);
            return operations;
        }
    }
    // A body without a poll embed still gets the poll, at its end. The closing line break is added
    // again because an embed now stands last.
    operations.push_back(html_restore::buildEmbedOperation(vote->embedData));
    return html_restore::ensureTrailingNewline(operations);
}

// An id that does not fit an int becomes 0, the value readEditPage also uses for a missing zone,
// rather than a wrapped number of another zone.
int zoneIdForOptions(qint64 zoneId)
{
    return zoneId < std::numeric_limits<int>::min() || zoneId > std::numeric_limits<int>::max()
               ? 0
               : int(zoneId);
}

} // namespace

ThreadEditRestoreResult ThreadEditRestoreService::restore(const ThreadEditPostData& postData) const
{
    // An htmlV3 of nothing but white space counts as missing, so content is used in its place.
    const QString html =
        text::trimmed(postData.htmlV3).isEmpty() ? postData.content : postData.htmlV3;
    // Catches a post with no source at all before any work, with its own message; a source that
    // exists but cannot be restored is reported by restorePrimaryBodyToDelta.
    if (text::trimmed(html).isEmpty() && postData.jsonV3.empty()) {
        throw ThreadEditRestoreException(kMissingBody);
    }
    const std::optional<RestoredVoteData> vote = extractVoteData(postData);
    DeltaTransformResult body = restorePrimaryBodyToDelta(html, postData.jsonV3);
    // The line break is ensured before the poll is patched in, as patchVoteEmbedData relies on it
    // when it appends.
    const Json operations =
        patchVoteEmbedData(html_restore::ensureTrailingNewline(body.deltaJson), vote);

    ThreadEditRestoreResult result;
    result.tid = postData.tid;
    result.topicId = postData.topicId;
    result.title = postData.title;
    result.content.deltaJson = QuillDelta::fromJson(operations);
    result.content.attachments = std::move(body.attachments);
    result.voteId = vote ? vote->voteId : std::nullopt;
    result.publishOptions = ThreadPublishOptions::fromServerState(
        normalizeTagIdList(postData.tagList), postData.visibleRange,
        zoneIdForOptions(postData.zoneId));
    return result;
}

std::optional<RestoredVoteData>
ThreadEditRestoreService::extractVoteData(const ThreadEditPostData& postData)
{
    std::optional<RestoredVoteData> fromJsonV3 = extractVoteDataFromJsonV3(postData.jsonV3);
    std::optional<RestoredVoteData> fromAppJson = extractVoteDataFromAppJson(postData.appJsonV3);
    // With one source missing the other is returned unchanged, and with both missing the result is
    // none.
    if (!fromJsonV3 || !fromAppJson) {
        return fromJsonV3 ? fromJsonV3 : fromAppJson;
    }
    const bool appIsImagePoll = fromAppJson->embedData.type == PelorandVoteType::image;
    const bool jsonIsImagePoll = fromJsonV3->embedData.type == PelorandVoteType::image;
    // When the two disagree on the type, an image poll in the app JSON wins over another type in
    // JSON v3. In all other cases the JSON v3 poll is the base.
    if (appIsImagePoll && !jsonIsImagePoll) {
        return fromAppJson;
    }
    // The poll node of the JSON v3 document carries no deadline, the forum's record of the
    // poll does: an edited poll keeps its deadline unless the record is of another poll.
    const bool otherPoll =
        fromJsonV3->voteId && fromAppJson->voteId && *fromJsonV3->voteId != *fromAppJson->voteId;
    // Ids count as different when both are known and unequal: 7 and 9 keep the deadline unset,
    // while 7 and a missing id take it over. A deadline already present is not overwritten.
    if (!fromJsonV3->embedData.deadlineDays && !otherPoll) {
        fromJsonV3->embedData.deadlineDays = fromAppJson->embedData.deadlineDays;
    }
    return fromJsonV3;
}

// Joins the ids with commas and ends with one too: 12 and 34 give "12,34,". tagId goes before id,
// tags with neither are left out, and no ids at all give a null string rather than a lone comma.
QString ThreadEditRestoreService::normalizeTagIdList(const QList<Json>& tagList)
{
    QStringList ids;
    for (const Json& tag : tagList) {
        const Json& tagId = json::member(tag, "tagId");
        const QString id = trimmedTextOf(tagId.is_null() ? json::member(tag, "id") : tagId);
        if (!id.isEmpty()) {
            ids.append(id);
        }
    }
    return ids.isEmpty() ? QString() : ids.join(u',') + u',';
}
