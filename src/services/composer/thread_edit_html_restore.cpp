#include "services/composer/thread_edit_html_restore.h"

#include "models/composer/embed_json.h"
#include "models/composer/quill_embed_keys.h"
#include "models/model_parsing.h"
#include "models/post/post_image_urls.h"
#include "services/composer/html_export_service.h"
#include "services/composer/html_to_delta_converter.h"
#include "utils/html/html_node.h"
#include "utils/html/html_parser.h"
#include "utils/html/html_serializer.h"
#include "utils/text_rules.h"

#include <QByteArray>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace thread_edit_html_restore {

namespace {

namespace keys = quill_embed_keys;

// A token starts with a noncharacter that the restore takes out of every text of a post before
// it writes any token: text in a post that reads like a token stays text.
constexpr QChar kTokenMarker{0xFDD0};
constexpr QStringView kTokenPrefix{u"\xFDD0[[pelorand-edit-embed:"};
constexpr QLatin1StringView kTokenSuffix{"]]"};
constexpr QLatin1StringView kWrapperOpen{"<div data-pelorand-edit-root=\"true\">"};
constexpr QLatin1StringView kWrapperClose{"</div>"};

const QString kImageMissingSource = QStringLiteral("恢复后的图片块缺少地址，已按占位内容保留。");
const QString kCardLinkMissingHref = QStringLiteral("恢复后的卡片链接缺少地址，已按占位内容保留。");
const QString kVideoMissingSource = QStringLiteral("恢复后的视频块缺少地址，已按占位内容保留。");
const QString kDiceUnreadable = QStringLiteral("恢复后的骰子块数据无法识别，已按占位内容保留。");

QString trimmedText(const Json& value)
{
    return text::trimmed(model_parsing::parseString(value));
}

Json embedInsert(QLatin1StringView key, Json value)
{
    Json insert = Json::object();
    insert[std::string(key.data(), std::size_t(key.size()))] = std::move(value);
    Json operation = Json::object();
    operation["insert"] = std::move(insert);
    return operation;
}

Json dividerOperation()
{
    return embedInsert(keys::kDivider, "hr");
}

Json jsonText(const QString& value)
{
    return json::toStd(value);
}

std::optional<QString> attributeIfPresent(const HtmlNode& element, QStringView name)
{
    if (!element.hasAttribute(name)) {
        return std::nullopt;
    }
    return text::trimmed(element.attribute(name));
}

Json nullableJsonText(const std::optional<QString>& value)
{
    return value ? jsonText(*value) : Json(nullptr);
}

// Post HTML ends the line of a block embed with an empty paragraph right after it. The line of
// an embed's token already ends the embed's line, so that paragraph adds no line of its own.
bool isLineOfPreviousEmbed(const HtmlNode& node)
{
    return node.isElement(u"p") && node.childCount() == 0;
}

// Takes every child of a node, in order, from the back so that each take is constant time.
std::vector<std::unique_ptr<HtmlNode>> takeChildren(HtmlNode& node, qsizetype from = 0)
{
    std::vector<std::unique_ptr<HtmlNode>> children;
    while (node.childCount() > from) {
        children.push_back(node.takeChild(node.childCount() - 1));
    }
    std::reverse(children.begin(), children.end());
    return children;
}

// The wrapper element of a fragment parsed inside the edit wrapper; content that closed the
// wrapper early is moved back into it.
HtmlNode* editRoot(HtmlNode& fragment)
{
    HtmlNode* wrapper = nullptr;
    qsizetype index = 0;
    for (; index < fragment.childCount(); ++index) {
        HtmlNode* child = fragment.childAt(index);
        if (child->isElement(u"div") && child->hasAttribute(u"data-pelorand-edit-root")) {
            wrapper = child;
            break;
        }
    }
    if (!wrapper) {
        return nullptr;
    }
    for (auto& sibling : takeChildren(fragment, index + 1)) {
        wrapper->appendChild(std::move(sibling));
    }
    return wrapper;
}

// The token marker in a post's own text is read as the replacement character, as the export
// writes every noncharacter.
void replaceTokenMarkers(HtmlNode& root)
{
    root.forEachDescendant([](HtmlNode& node) {
        if (node.isText() && node.data().contains(kTokenMarker)) {
            QString data = node.data();
            data.replace(kTokenMarker, QChar::ReplacementCharacter);
            node.setData(data);
        }
        return true;
    });
}

std::unique_ptr<HtmlNode> parseInsideWrapper(const QString& html)
{
    auto fragment = parseHtmlFragment(kWrapperOpen + html + kWrapperClose);
    replaceTokenMarkers(*fragment);
    return fragment;
}

bool hasElementChild(const HtmlNode& node)
{
    for (const auto& child : node.children()) {
        if (child->isElement()) {
            return true;
        }
    }
    return false;
}

// Elements that hold an hr somewhere inside, found in one pass.
QSet<const HtmlNode*> elementsHoldingRule(const HtmlNode& root)
{
    QSet<const HtmlNode*> holders;
    root.forEachDescendant([&](const HtmlNode& node) {
        if (node.isElement(u"hr")) {
            for (const HtmlNode* parent = node.parent(); parent && !holders.contains(parent);
                 parent = parent->parent()) {
                holders.insert(parent);
            }
        }
        return true;
    });
    return holders;
}

bool isDividerNode(const HtmlNode& element, const QSet<const HtmlNode*>& holders)
{
    if (element.isElement(u"hr")) {
        return true;
    }
    if (!element.isElement(u"div") && !element.isElement(u"span")) {
        return false;
    }
    return text::trimmed(element.attribute(u"data-vizu-node")) == u"hr" ||
           text::trimmed(element.attribute(u"data-type")).toLower() == u"divider" ||
           element.hasClass(u"slate-divider") || element.hasClass(u"slate-hr") ||
           holders.contains(&element);
}

bool isCardLinkNode(const HtmlNode& element)
{
    return element.isElement(u"a") &&
           (text::trimmed(element.attribute(u"data-vizu-node")) == u"cardLink" ||
            text::trimmed(element.attribute(u"data-type")) == u"card-link");
}

const HtmlNode* firstDescendant(const HtmlNode& element, QStringView tag)
{
    const HtmlNode* found = nullptr;
    element.forEachDescendant([&](const HtmlNode& node) {
        if (node.isElement(tag)) {
            found = &node;
            return false;
        }
        return true;
    });
    return found;
}

std::optional<QString> firstPresent(const HtmlNode& element, QStringView first, QStringView second)
{
    if (auto value = attributeIfPresent(element, first)) {
        return value;
    }
    return attributeIfPresent(element, second);
}

Json votePayload(const QString& value)
{
    const QString trimmed = text::trimmed(value);
    if (trimmed.isEmpty()) {
        return Json::object();
    }
    Json parsed = json::tryParse(trimmed.toUtf8());
    return parsed.is_object() ? parsed : Json::object();
}

QString escapedText(const HtmlNode& textNode)
{
    return serializeHtml(textNode);
}

// A text of the post as a reader sees it: runs of white space read as one blank, none at the
// ends. Titles taken from a post are kept that way, so that writing them as text reads back the
// same.
QString collapsedText(const QString& value)
{
    QString out;
    out.reserve(value.size());
    bool space = false;
    for (const QChar c : value) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
            space = !out.isEmpty();
            continue;
        }
        if (space) {
            out += u' ';
            space = false;
        }
        out += c;
    }
    return out;
}

// The payload of an element that stands for a block embed; null for any other element.
Json embedPayloadOf(const HtmlNode& element)
{
    if (isCardLinkNode(element)) {
        Json payload = Json::object();
        payload["type"] = "cardLink";
        payload["href"] = nullableJsonText(attributeIfPresent(element, u"href"));
        std::optional<QString> title = firstPresent(element, u"title", u"data-name");
        payload["title"] = jsonText(collapsedText(title ? *title : element.textContent()));
        payload["target"] =
            jsonText(attributeIfPresent(element, u"target").value_or(QStringLiteral("_blank")));
        payload["rawHtml"] = jsonText(element.outerHtml());
        return payload;
    }
    const QString vizuNode = text::trimmed(element.attribute(u"data-vizu-node"));
    if (element.isElement(u"img") ||
        (element.isElement(u"div") && (vizuNode == u"image" || element.hasClass(u"slate-image")))) {
        const HtmlNode* image =
            element.isElement(u"img") ? &element : firstDescendant(element, u"img");
        Json payload = Json::object();
        payload["type"] = "image";
        payload["src"] =
            nullableJsonText(image ? firstPresent(*image, u"src", u"data-origin") : std::nullopt);
        return payload;
    }
    const HtmlNode* video = element.isElement(u"video") ? &element : nullptr;
    if (!video && element.isElement(u"div") &&
        (vizuNode == u"video" || element.hasClass(u"slate-video"))) {
        video = firstDescendant(element, u"video");
    }
    if (video) {
        std::optional<QString> source = firstPresent(*video, u"src", u"data-origin");
        if (!source) {
            if (const HtmlNode* sourceElement = firstDescendant(*video, u"source")) {
                source = attributeIfPresent(*sourceElement, u"src");
            }
        }
        Json payload = Json::object();
        payload["type"] = "video";
        payload["src"] = nullableJsonText(source);
        payload["poster"] = nullableJsonText(firstPresent(*video, u"poster", u"data-cover"));
        return payload;
    }
    if ((element.isElement(u"div") && vizuNode == u"vote") ||
        (element.isElement(u"span") && text::trimmed(element.attribute(u"data-type")) == u"vote")) {
        Json payload = Json::object();
        payload["type"] = "vote";
        payload["payload"] = votePayload(element.attribute(u"data-vizu-data"));
        return payload;
    }
    return nullptr;
}

Json diceOrDetailsPayloadOf(const HtmlNode& element)
{
    if (element.isElement(u"dice")) {
        Json attrs = Json::object();
        for (const auto& attribute : element.attributes()) {
            attrs[json::toStd(attribute.name)] = jsonText(attribute.value);
        }
        Json payload = Json::object();
        payload["type"] = "dice";
        payload["attrs"] = std::move(attrs);
        return payload;
    }
    if (element.isElement(u"details")) {
        const HtmlNode* summary = nullptr;
        QString bodyHtml;
        for (const auto& child : element.children()) {
            if (child->isElement(u"summary")) {
                if (!summary) {
                    summary = child.get();
                }
            } else if (child->isText()) {
                bodyHtml += escapedText(*child);
            } else if (child->isElement()) {
                bodyHtml += child->outerHtml();
            }
        }
        Json payload = Json::object();
        payload["type"] = "details";
        payload["summary"] = jsonText(summary ? collapsedText(summary->textContent()) : QString());
        payload["open"] = element.hasAttribute(u"open");
        payload["bodyHtml"] = jsonText(bodyHtml);
        return payload;
    }
    return nullptr;
}

bool isVisuallyEmptyParagraph(const HtmlNode& element)
{
    if (!element.isElement(u"p")) {
        return false;
    }
    for (const auto& child : element.children()) {
        if (child->isComment()) {
            continue;
        }
        if (!child->isText() || !text::trimmed(child->data()).isEmpty()) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<HtmlNode> dividerPlaceholder()
{
    auto box = HtmlNode::createElement(QStringLiteral("div"));
    box->setAttribute(QStringLiteral("data-vizu-node"), QStringLiteral("image"));
    auto image = HtmlNode::createElement(QStringLiteral("img"));
    image->setAttribute(QStringLiteral("src"), dividerSentinelUrl());
    image->setAttribute(QStringLiteral("alt"), QStringLiteral("pelorand-divider-placeholder"));
    box->appendChild(std::move(image));
    return box;
}

std::unique_ptr<HtmlNode> tokenElement(const HtmlNode& parent, const Json& payload)
{
    const bool inline_ = parent.isElement(u"p") || parent.isElement(u"span") ||
                         parent.isElement(u"a") || parent.isElement(u"summary");
    auto element = HtmlNode::createElement(inline_ ? QStringLiteral("span") : QStringLiteral("p"));
    element->appendChild(HtmlNode::createText(encodeEmbedToken(payload)));
    return element;
}

// The DOM rewrite of every child of a node and their descendants, in place and without
// recursion. Each parent's children are rewritten in one batch, so a node with many children
// costs no more than their number. The order does not matter: the rewrite counts nothing.
void rewriteDomForRestore(HtmlNode& container, const QSet<const HtmlNode*>& ruleHolders)
{
    std::vector<HtmlNode*> parents{&container};
    while (!parents.empty()) {
        HtmlNode* parent = parents.back();
        parents.pop_back();
        bool afterEmbed = false;
        for (auto& child : takeChildren(*parent)) {
            const bool lineOfEmbed = afterEmbed && isLineOfPreviousEmbed(*child);
            afterEmbed = false;
            if (lineOfEmbed) {
                continue;
            }
            if (!child->isElement()) {
                parent->appendChild(std::move(child));
                continue;
            }
            Json payload = embedPayloadOf(*child);
            if (payload.is_null() && isDividerNode(*child, ruleHolders)) {
                parent->appendChild(dividerPlaceholder());
                afterEmbed = true;
                continue;
            }
            if (payload.is_null()) {
                payload = diceOrDetailsPayloadOf(*child);
            }
            if (!payload.is_null()) {
                parent->appendChild(tokenElement(*parent, payload));
                afterEmbed = true;
                continue;
            }
            if (isVisuallyEmptyParagraph(*child)) {
                child->appendChild(HtmlNode::createElement(QStringLiteral("br")));
            }
            HtmlNode* kept = parent->appendChild(std::move(child));
            if (kept->childCount() > 0) {
                parents.push_back(kept);
            }
        }
    }
}

// The "\n" insert that ends a line.
Json newlineOperation()
{
    return Json{{"insert", "\n"}};
}

bool isTextEndingWithNewline(const Json& operation)
{
    const Json& insert = json::member(operation, "insert");
    return insert.is_string() && !insert.get_ref<const std::string&>().empty() &&
           insert.get_ref<const std::string&>().back() == '\n';
}

bool isTextStartingWithNewline(const Json& operation)
{
    const Json& insert = json::member(operation, "insert");
    return insert.is_string() && !insert.get_ref<const std::string&>().empty() &&
           insert.get_ref<const std::string&>().front() == '\n';
}

bool isBlockEmbedOperation(const Json& operation)
{
    const Json& insert = json::member(operation, "insert");
    if (!insert.is_object()) {
        return false;
    }
    for (const auto& [key, value] : insert.items()) {
        if (keys::isBlockEmbedKey(json::toQString(key))) {
            return true;
        }
    }
    return false;
}

EmbedTransformResult unsupportedResult(const Json& payload,
                                       const std::optional<QString>& message = std::nullopt,
                                       const QString& keptHtml = {})
{
    PelorandUnsupportedPlaceholderEmbedData data;
    const QString type = trimmedText(json::member(payload, "type"));
    data.originalType = type.isEmpty() ? QStringLiteral("unknown") : type;
    if (message) {
        data.message = *message;
    }
    for (const char* key : {"rawHtml", "fallbackHtml"}) {
        if (const QString html = trimmedText(json::member(payload, key)); !html.isEmpty()) {
            data.fallbackHtml = html;
            break;
        }
    }
    if (!text::trimmed(keptHtml).isEmpty()) {
        data.fallbackHtml = text::trimmed(keptHtml);
    }
    data.rawPayloadJson = embed_json::encode(payload);
    return {buildEmbedOperation(data), {}};
}

// A dice in the content of a card link without an address, notes included, is kept as its
// markup: a save rolls the dice of the document, not those of kept content, so kept as a dice it
// would be rolled at the next save, when it reads back as a dice of the document. Notes nest at
// most kMaxDetailsDepth deep.
void diceAsMarkup(Json& operations)
{
    const std::string diceKey(keys::kDice.data(), std::size_t(keys::kDice.size()));
    const std::string detailsKey(keys::kDetails.data(), std::size_t(keys::kDetails.size()));
    for (Json& operation : operations) {
        const Json& insert = json::member(operation, "insert");
        if (const Json& dice = json::member(insert, diceKey); dice.is_string()) {
            const auto data = PelorandDiceEmbedData::fromJsonString(json::toQString(dice));
            operation = Json{{"insert", json::toStd(data.toProtocolString())}};
        } else if (const Json& note = json::member(insert, detailsKey); note.is_string()) {
            auto data = PelorandDetailsEmbedData::fromJsonString(json::toQString(note));
            Json body = data.bodyDeltaJson.toJson();
            diceAsMarkup(body);
            data.bodyDeltaJson = QuillDelta::fromJson(body);
            operation["insert"][detailsKey] = json::toStd(data.toJsonString());
        }
    }
}

// The content of a card link without an address, as the HTML a save writes for it: the content
// restored as the editor would read it and written as the composer writes it. Written as the
// post had it, foreign markup inside (a list item outside a list, lines broken by br, a note in a
// note) would read back as something else after the save, and the next save would differ. Empty
// when the content restores to nothing. Anchors do not nest, so this restores each part of a
// post at most twice.
QString cardLinkContentHtml(const Json& payload, const RestoreProcessingContext& context)
{
    const auto fragment =
        parseHtmlFragment(model_parsing::parseString(json::member(payload, "rawHtml")));
    QString content;
    for (const auto& child : fragment->children()) {
        content += child->isElement(u"a") ? child->innerHtml()
                   : child->isText()      ? escapedText(*child)
                                          : child->outerHtml();
    }
    RestoreProcessingContext own;
    own.detailsDepth = context.detailsDepth;
    DeltaTransformResult restored = restoreHtmlToDelta(content, own);
    diceAsMarkup(restored.deltaJson);
    return HtmlExportService().convertDeltaToRawHtml(QuillDelta::fromJson(restored.deltaJson),
                                                     {context.detailsDepth, std::nullopt});
}

// An address of a post; one without a scheme ("//host/...") is read as https, as the post view
// reads it.
QString mediaAddress(const Json& value)
{
    return normalizePostImageUrl(model_parsing::parseString(value)).value_or(QString());
}

EmbedTransformResult imageResult(const Json& payload, RestoreProcessingContext& context)
{
    const QString source = mediaAddress(json::member(payload, "src"));
    if (source.isEmpty()) {
        return unsupportedResult(payload, kImageMissingSource);
    }
    const int n = ++context.imageCount;
    PelorandImagePlaceholderEmbedData data;
    data.attachmentId = QStringLiteral("edit-image-%1").arg(n);
    data.label = QStringLiteral("图片 %1").arg(n);
    data.sourceUrl = source;
    ComposerAttachment attachment;
    attachment.id = data.attachmentId;
    attachment.type = ComposerAttachmentType::image;
    attachment.uploadState = ComposerUploadState::uploaded;
    attachment.label = data.label;
    attachment.remoteUrl = source;
    attachment.thumbnailUrl = source;
    attachment.progress = 1.0;
    return {buildEmbedOperation(data), {attachment}};
}

EmbedTransformResult videoResult(const Json& payload, RestoreProcessingContext& context)
{
    const QString source = mediaAddress(json::member(payload, "src"));
    if (source.isEmpty()) {
        return unsupportedResult(payload, kVideoMissingSource);
    }
    const int n = ++context.videoCount;
    PelorandVideoPlaceholderEmbedData data;
    data.attachmentId = QStringLiteral("edit-video-%1").arg(n);
    data.label = QStringLiteral("视频 %1").arg(n);
    data.sourceUrl = source;
    data.posterUrl = text::trimOrAbsent(mediaAddress(json::member(payload, "poster")));
    ComposerAttachment attachment;
    attachment.id = data.attachmentId;
    attachment.type = ComposerAttachmentType::video;
    attachment.uploadState = ComposerUploadState::uploaded;
    attachment.label = data.label;
    attachment.remoteUrl = source;
    attachment.signedRemoteUrl = source;
    attachment.thumbnailUrl = data.posterUrl;
    attachment.progress = 1.0;
    return {buildEmbedOperation(data), {attachment}};
}

EmbedTransformResult voteResult(const Json& payload)
{
    const Json& member = json::member(payload, "payload");
    const Json data = member.is_object() ? member : Json::object();
    const Json& choices = json::member(data, "choices");
    if (!choices.is_null() && !choices.is_array()) {
        throw std::invalid_argument("Malformed poll choices in a restored post");
    }
    PelorandVoteEmbedData vote;
    vote.type = PelorandVoteType::normal;
    vote.title = model_parsing::parseString(json::member(data, "title"));
    const qint64 limit = model_parsing::parseInt(json::member(data, "limit"), 1);
    vote.userOptionLimit =
        limit < 1 ? 1 : int(qMin<qint64>(limit, std::numeric_limits<int>::max()));
    vote.deadlineDays = std::nullopt;
    QList<PelorandVoteOptionEmbedData> options;
    if (choices.is_array()) {
        for (const Json& choice : choices) {
            PelorandVoteOptionEmbedData option;
            option.text = model_parsing::parseString(choice);
            options.append(option);
        }
    }
    if (options.size() < 2) {
        options = {PelorandVoteOptionEmbedData{}, PelorandVoteOptionEmbedData{}};
    }
    vote.options = options;
    return {buildEmbedOperation(vote), {}};
}

EmbedTransformResult diceResult(const Json& payload)
{
    QMap<QString, QString> attributes;
    const Json& attrs = json::member(payload, "attrs");
    if (attrs.is_object()) {
        for (const auto& [key, value] : attrs.items()) {
            attributes.insert(json::toQString(key), model_parsing::parseString(value));
        }
    }
    const auto dice = PelorandDiceEmbedData::tryFromProtocolAttributes(attributes);
    if (!dice) {
        return unsupportedResult(payload, kDiceUnreadable);
    }
    return {buildEmbedOperation(*dice), {}};
}

EmbedTransformResult detailsResult(const Json& payload, RestoreProcessingContext& context)
{
    if (context.detailsDepth >= kMaxDetailsDepth) {
        return unsupportedResult(payload);
    }
    ++context.detailsDepth;
    DeltaTransformResult body;
    try {
        body = restoreHtmlToDelta(model_parsing::parseString(json::member(payload, "bodyHtml")),
                                  context);
    } catch (...) {
        --context.detailsDepth;
        throw;
    }
    --context.detailsDepth;
    PelorandDetailsEmbedData data;
    data.summary =
        model_parsing::parseString(json::member(payload, "summary"), QStringLiteral("补充说明"));
    data.bodyDeltaJson = QuillDelta::fromJson(ensureTrailingNewline(body.deltaJson));
    data.initiallyExpanded = model_parsing::parseBool(json::member(payload, "open"));
    return {buildEmbedOperation(data), body.attachments};
}

// An embed insert the converter or an earlier step wrote; none when it is none of ours.
std::optional<EmbedTransformResult>
normalizeExistingEmbedOperation(const Json& operation, RestoreProcessingContext& context)
{
    const Json& insert = json::member(operation, "insert");
    if (insert.empty()) {
        return std::nullopt;
    }
    if (isBlockEmbedOperation(operation)) {
        if (insert.contains(
                std::string(keys::kDivider.data(), std::size_t(keys::kDivider.size())))) {
            return EmbedTransformResult{dividerOperation(), {}};
        }
        return EmbedTransformResult{operation, {}};
    }
    if (const QString image = trimmedText(json::member(insert, "image")); !image.isEmpty()) {
        if (image == dividerSentinelUrl()) {
            return EmbedTransformResult{dividerOperation(), {}};
        }
        return buildEmbedOperationFromPayload(Json{{"type", "image"}, {"src", jsonText(image)}},
                                              context);
    }
    if (const QString video = trimmedText(json::member(insert, "video")); !video.isEmpty()) {
        return buildEmbedOperationFromPayload(Json{{"type", "video"}, {"src", jsonText(video)}},
                                              context);
    }
    return std::nullopt;
}

// The "\n" operation that ends the line of the operation at index, when that line carries
// attributes (a list item, a heading, an alignment); null for a plain line.
const Json* attributedLineEnd(const Json& operations, std::size_t index)
{
    for (std::size_t i = index + 1; i < operations.size(); ++i) {
        const Json& insert = json::member(operations[i], "insert");
        if (!insert.is_string()) {
            continue;
        }
        const std::string& text = insert.get_ref<const std::string&>();
        if (text.find('\n') == std::string::npos) {
            continue;
        }
        const Json& attributes = json::member(operations[i], "attributes");
        return text.front() == '\n' && attributes.is_object() && !attributes.empty()
                   ? &operations[i]
                   : nullptr;
    }
    return nullptr;
}

DeltaTransformResult transformDeltaJson(const Json& operations, RestoreProcessingContext& context)
{
    DeltaTransformResult result;
    // Set when the line end of the operation before was taken by the block embed of its token.
    bool skipLineEnd = false;
    // Set when the operation before ended with the block embed of a token: the text after it on
    // the token's line starts a line of its own, without the blanks it starts with, as every
    // line is read.
    bool lineStartsAfterEmbed = false;
    for (std::size_t index = 0; index < operations.size(); ++index) {
        const Json& raw = operations[index];
        Json operation = normalizeOperation(raw);
        if (skipLineEnd) {
            skipLineEnd = false;
            std::string& text = operation["insert"].get_ref<std::string&>();
            text.erase(0, 1);
            if (text.empty()) {
                continue;
            }
        }
        if (std::exchange(lineStartsAfterEmbed, false) &&
            json::member(operation, "insert").is_string()) {
            std::string& text = operation["insert"].get_ref<std::string&>();
            text.erase(0, text.find_first_not_of(' '));
            if (text.empty()) {
                lineStartsAfterEmbed = true;
                continue;
            }
        }
        const Json& insert = json::member(operation, "insert");
        if (insert.is_object()) {
            if (auto embed = normalizeExistingEmbedOperation(operation, context)) {
                result.deltaJson.push_back(std::move(embed->operation));
                result.attachments.append(embed->attachments);
            } else {
                result.deltaJson.push_back(std::move(operation));
            }
            continue;
        }
        if (!insert.is_string()) {
            result.deltaJson.push_back(std::move(operation));
            continue;
        }
        const QString text = json::toQString(insert.get_ref<const std::string&>());
        const auto segments = splitEmbeddedText(text);
        if (segments.size() == 1 && segments.front().text && *segments.front().text == text) {
            result.deltaJson.push_back(std::move(operation));
            continue;
        }
        const Json& attributes = json::member(operation, "attributes");
        // A block embed cannot stand in a list item or a heading. The text before it keeps its
        // line's attributes and ends its line there; the embed follows on a line of its own; the
        // line's own end stays for the text after it, and goes when no text follows.
        const Json* lineEnd = attributedLineEnd(operations, index);
        const bool lineEndIsNext = lineEnd && lineEnd == &operations[index + 1];
        bool afterEmbed = false;
        bool textAfterEmbed = false;
        bool lineEnded = false;
        for (qsizetype s = 0; s < segments.size(); ++s) {
            const auto& segment = segments[s];
            if (segment.text) {
                QString piece = *segment.text;
                if (afterEmbed) {
                    // A line that starts after an embed drops its leading blanks, as every
                    // line does when its post is read (the converter has collapsed white space
                    // into blanks).
                    qsizetype blanks = 0;
                    while (blanks < piece.size() && piece.at(blanks) == u' ') {
                        ++blanks;
                    }
                    piece.remove(0, blanks);
                }
                if (piece.isEmpty()) {
                    continue;
                }
                textAfterEmbed = afterEmbed;
                Json op = Json::object();
                op["insert"] = jsonText(piece);
                if (!attributes.is_null()) {
                    op["attributes"] = attributes;
                }
                result.deltaJson.push_back(std::move(op));
                continue;
            }
            if (lineEnd && !lineEnded && !afterEmbed && !result.deltaJson.empty() &&
                !isTextEndingWithNewline(result.deltaJson.back()) &&
                !isBlockEmbedOperation(result.deltaJson.back())) {
                Json end = Json::object();
                end["insert"] = "\n";
                end["attributes"] = json::member(*lineEnd, "attributes");
                result.deltaJson.push_back(std::move(end));
                lineEnded = true;
            }
            auto embed = buildEmbedOperationFromPayload(*segment.payload, context);
            result.deltaJson.push_back(std::move(embed.operation));
            result.attachments.append(embed.attachments);
            afterEmbed = true;
            textAfterEmbed = false;
        }
        // Without text after the last embed, the line's end would leave an empty item.
        skipLineEnd = afterEmbed && !textAfterEmbed && lineEndIsNext;
        lineStartsAfterEmbed = afterEmbed && !textAfterEmbed;
    }
    result.deltaJson = ensureBlockEmbedsStandalone(result.deltaJson);
    return result;
}

bool isBlockLikeForHtmlToDelta(const QString& tag)
{
    static const QStringList kBlockLike{
        QStringLiteral("p"),   QStringLiteral("div"),  QStringLiteral("blockquote"),
        QStringLiteral("pre"), QStringLiteral("code"), QStringLiteral("li"),
        QStringLiteral("ul"),  QStringLiteral("ol"),   QStringLiteral("h1"),
        QStringLiteral("h2"),  QStringLiteral("h3"),   QStringLiteral("h4"),
        QStringLiteral("h5"),  QStringLiteral("h6")};
    return kBlockLike.contains(tag.toLower());
}

bool shouldInsertTrailingNewLine(const QString& tag)
{
    return tag == u"a" || tag == u"div" || tag == u"video";
}

// The converter's operations of the rewritten children of a container.
Json buildRawDeltaJson(HtmlNode& container, const QSet<const HtmlNode*>& ruleHolders)
{
    static const HtmlToDeltaConverter converter(isBlockLikeForHtmlToDelta,
                                                shouldInsertTrailingNewLine);
    rewriteDomForRestore(container, ruleHolders);
    Json operations = Json::array();
    for (const Json& operation : converter.convertChildren(container)) {
        operations.push_back(normalizeOperation(operation));
    }
    return operations;
}

std::optional<QString> decodeToken(QStringView body)
{
    const QByteArray encoded = body.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(decoded.decoded);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

bool isTokenBodyChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'-';
}

} // namespace

QString dividerSentinelUrl()
{
    return QStringLiteral("https://pelorand-divider.invalid/__divider__");
}

QString encodeEmbedToken(const Json& payload)
{
    const QByteArray utf8 = json::dump(payload);
    return kTokenPrefix.toString() +
           QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding)) + kTokenSuffix;
}

QList<EmbeddedTextSegment> splitEmbeddedText(const QString& text)
{
    QList<EmbeddedTextSegment> segments;
    qsizetype textStart = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(kTokenPrefix, from);
        if (start < 0) {
            break;
        }
        const qsizetype bodyStart = start + kTokenPrefix.size();
        qsizetype end = bodyStart;
        while (end < text.size() && isTokenBodyChar(text.at(end))) {
            ++end;
        }
        const qsizetype bodyEnd = end;
        while (end < text.size() && text.at(end) == u'=') {
            ++end;
        }
        if (bodyEnd == bodyStart || !QStringView(text).sliced(end).startsWith(kTokenSuffix)) {
            from = start + 1;
            continue;
        }
        const qsizetype tokenEnd = end + kTokenSuffix.size();
        from = tokenEnd;
        const auto decoded = decodeToken(QStringView(text).sliced(bodyStart, end - bodyStart));
        Json payload;
        if (decoded) {
            payload = json::tryParse(decoded->toUtf8());
        }
        if (!decoded || payload.is_discarded()) {
            // Kept as text: it joins the text around it.
            continue;
        }
        if (start > textStart) {
            segments.append(
                EmbeddedTextSegment::fromText(text.sliced(textStart, start - textStart)));
        }
        textStart = tokenEnd;
        if (payload.is_object()) {
            segments.append(EmbeddedTextSegment::fromPayload(std::move(payload)));
        }
    }
    if (textStart < text.size()) {
        segments.append(EmbeddedTextSegment::fromText(text.sliced(textStart)));
    }
    return segments;
}

QString preprocessHtml(const QString& html)
{
    const auto fragment = parseInsideWrapper(html);
    HtmlNode* root = editRoot(*fragment);
    if (!root || !hasElementChild(*fragment)) {
        return html;
    }
    rewriteDomForRestore(*root, elementsHoldingRule(*root));
    return root->innerHtml();
}

DeltaTransformResult restoreHtmlToDelta(const QString& html, RestoreProcessingContext& context)
{
    DeltaTransformResult result;
    const auto fragment = parseInsideWrapper(html);
    HtmlNode* root = editRoot(*fragment);
    if (!root) {
        return result;
    }
    const auto holders = elementsHoldingRule(*root);
    // The pending top-level nodes between two dividers are rewritten and converted together,
    // moved out of the parsed tree rather than written out and parsed again.
    auto pending = HtmlNode::createElement(QStringLiteral("div"));
    const auto flush = [&] {
        if (pending->childCount() == 0) {
            return;
        }
        auto transformed = transformDeltaJson(buildRawDeltaJson(*pending, holders), context);
        for (auto& operation : transformed.deltaJson) {
            result.deltaJson.push_back(std::move(operation));
        }
        result.attachments.append(transformed.attachments);
        pending->removeAllChildren();
    };
    // A top-level divider has no line of its own: the standalone rule takes the line break of
    // the paragraph after it, the empty one post HTML writes included.
    for (auto& child : takeChildren(*root)) {
        if (child->isElement() && isDividerNode(*child, holders)) {
            flush();
            result.deltaJson.push_back(dividerOperation());
        } else if (child->isText() || child->isElement()) {
            pending->appendChild(std::move(child));
        }
    }
    flush();
    result.deltaJson = ensureBlockEmbedsStandalone(result.deltaJson);
    return result;
}

EmbedTransformResult buildEmbedOperationFromPayload(const Json& payload,
                                                    RestoreProcessingContext& context)
{
    const QString type = trimmedText(json::member(payload, "type"));
    if (type == u"image") {
        return imageResult(payload, context);
    }
    if (type == u"cardLink") {
        const QString href = trimmedText(json::member(payload, "href"));
        if (href.isEmpty()) {
            return unsupportedResult(payload, kCardLinkMissingHref,
                                     cardLinkContentHtml(payload, context));
        }
        PelorandCardLinkEmbedData data;
        data.title = model_parsing::parseString(json::member(payload, "title"), href);
        if (text::trimmed(data.title).isEmpty()) {
            // The export titles the card with its address; read back, that title has its white
            // space collapsed.
            data.title = collapsedText(href);
        }
        data.href = href;
        data.target =
            model_parsing::parseString(json::member(payload, "target"), QStringLiteral("_blank"));
        return {buildEmbedOperation(data), {}};
    }
    if (type == u"video") {
        return videoResult(payload, context);
    }
    if (type == u"vote") {
        return voteResult(payload);
    }
    if (type == u"divider") {
        return {dividerOperation(), {}};
    }
    if (type == u"dice") {
        return diceResult(payload);
    }
    if (type == u"details") {
        return detailsResult(payload, context);
    }
    return unsupportedResult(payload);
}

DeltaTransformResult buildEmbedTransformFromPayload(const Json& payload,
                                                    RestoreProcessingContext& context)
{
    auto embed = buildEmbedOperationFromPayload(payload, context);
    DeltaTransformResult result;
    result.deltaJson.push_back(std::move(embed.operation));
    result.attachments = std::move(embed.attachments);
    return result;
}

Json buildEmbedOperation(const PelorandVoteEmbedData& data)
{
    return embedInsert(keys::kVotePlaceholder, jsonText(data.toJsonString()));
}

Json buildEmbedOperation(const PelorandUnsupportedPlaceholderEmbedData& data)
{
    return embedInsert(keys::kUnsupportedPlaceholder, jsonText(data.toJsonString()));
}

Json buildEmbedOperation(const PelorandVideoPlaceholderEmbedData& data)
{
    return embedInsert(keys::kVideoPlaceholder, jsonText(data.toJsonString()));
}

Json buildEmbedOperation(const PelorandImagePlaceholderEmbedData& data)
{
    return embedInsert(keys::kImagePlaceholder, jsonText(data.toJsonString()));
}

Json buildEmbedOperation(const PelorandCardLinkEmbedData& data)
{
    return embedInsert(keys::kCardLink, jsonText(data.toJsonString()));
}

Json buildEmbedOperation(const PelorandDiceEmbedData& data)
{
    return embedInsert(keys::kDice, jsonText(data.toJsonString()));
}

Json buildEmbedOperation(const PelorandDetailsEmbedData& data)
{
    return embedInsert(keys::kDetails, jsonText(data.toJsonString()));
}

Json ensureBlockEmbedsStandalone(const Json& operations)
{
    Json out = Json::array();
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const Json& operation = operations[i];
        if (!isBlockEmbedOperation(operation)) {
            out.push_back(operation);
            continue;
        }
        if (!out.empty() && !isTextEndingWithNewline(out.back())) {
            out.push_back(newlineOperation());
        }
        out.push_back(operation);
        // A line break of a list ends an (empty) item of its own, never the embed's line.
        if (i + 1 == operations.size() || !isTextStartingWithNewline(operations[i + 1]) ||
            !json::member(json::member(operations[i + 1], "attributes"), "list").is_null()) {
            out.push_back(newlineOperation());
        }
    }
    return out;
}

Json ensureTrailingNewline(const Json& operations)
{
    Json out = operations.is_array() ? operations : Json::array();
    if (out.empty() || !isTextEndingWithNewline(out.back())) {
        out.push_back(newlineOperation());
    }
    return out;
}

Json normalizeOperation(const Json& operation)
{
    // A copy of a JSON value is a deep copy, the same as writing and reading it back.
    return operation.is_object() ? operation : Json::object();
}

} // namespace thread_edit_html_restore
