/*
 * Builds, reads, edits and writes a composer document as a list of insert operations. JSON text
 * enters through fromJsonString(), which parses it and hands the value to QuillDelta::fromJson(),
 * where QuillOp::fromJson() decides for each element whether it is kept; toJson() and
 * toJsonString() lead back out. canonical() is the normal form behind signature() and
 * sameContent(), so documents cut into different operations can match there while operator== tells
 * them apart. Offsets are running sums of QuillOp::length(), so an edit that changes a length
 * shifts the offsets of the operations after it.
 */
#include "models/composer/quill_delta.h"

#include "models/composer/embed_json.h"

#include <QList>

namespace {

// Static, so that embedValue() can return a reference that stays valid after the call.
const Json& nullJson()
{
    static const Json value;
    return value;
}

bool hasFormats(const Json& attributes)
{
    return attributes.is_object() && !attributes.empty();
}

} // namespace

QuillOp QuillOp::text(const QString& text, Json attributes)
{
    QuillOp op;
    op.m_insert = json::toStd(text);
    op.setAttributes(std::move(attributes));
    return op;
}

QuillOp QuillOp::embed(const QString& key, Json value, Json attributes)
{
    QuillOp op;
    op.m_insert = Json::object();
    op.m_insert[json::toStd(key)] = std::move(value);
    op.setAttributes(std::move(attributes));
    return op;
}

std::optional<QuillOp> QuillOp::fromJson(const Json& value)
{
    const Json& insert = json::member(value, "insert");
    // An empty embed map is refused because embedKey() and embedValue() read the first entry. An
    // empty text is accepted here and dropped only by canonical().
    if (!insert.is_string() && !(insert.is_object() && !insert.empty())) {
        return std::nullopt;
    }
    QuillOp op;
    op.m_insert = insert;
    op.setAttributes(json::member(value, "attributes"));
    return op;
}

Json QuillOp::toJson() const
{
    Json object = Json::object();
    object["insert"] = m_insert;
    if (!m_attributes.is_null()) {
        object["attributes"] = m_attributes;
    }
    return object;
}

QString QuillOp::text() const
{
    // The type test must come first: get_ref throws when the value is not a string.
    return isText() ? json::toQString(m_insert.get_ref<const std::string&>()) : QString();
}

QString QuillOp::embedKey() const
{
    return isEmbed() && !m_insert.empty() ? json::toQString(m_insert.begin().key()) : QString();
}

const Json& QuillOp::embedValue() const
{
    return isEmbed() && !m_insert.empty() ? m_insert.begin().value() : nullJson();
}

const Json& QuillOp::attribute(std::string_view name) const
{
    return json::member(m_attributes, name);
}

// Any value but an object is stored as null, so toJson() writes no attributes for it. An empty
// object is kept as it is; canonical() is what drops it.
void QuillOp::setAttributes(Json attributes)
{
    m_attributes = attributes.is_object() ? std::move(attributes) : Json(nullptr);
}

// Converts the stored UTF-8 to a QString on each call, so the count is in UTF-16 units: a letter
// followed by a character outside the BMP counts 3. The 1 for an embed matches its single U+FFFC
// in plainText().
qsizetype QuillOp::length() const
{
    return isText() ? text().size() : 1;
}

QuillDelta::QuillDelta(std::vector<QuillOp> ops)
    : m_ops(std::move(ops))
{}

QuillDelta QuillDelta::empty()
{
    return QuillDelta({QuillOp::text(QStringLiteral("\n"))});
}

QuillDelta QuillDelta::fromJson(const Json& value)
{
    // Only a value that is not a list falls back to the line break of empty(). A list without a
    // readable operation gives a document with no operations at all.
    if (!value.is_array()) {
        return empty();
    }
    QuillDelta delta;
    for (const Json& element : value) {
        if (auto op = QuillOp::fromJson(element)) {
            delta.append(std::move(*op));
        }
    }
    return delta;
}

QuillDelta QuillDelta::fromJsonString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The limit counts UTF-8 bytes, not QString units, and is tested before the parser runs.
    if (utf8.size() > embed_json::kMaxValueBytes) {
        return empty();
    }
    const Json value = json::tryParse(utf8);
    return value.is_discarded() ? empty() : fromJson(value);
}

QuillDelta QuillDelta::fromText(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    if (end == 0) {
        return empty();
    }
    QuillDelta delta;
    const QStringView kept = QStringView(text).left(end);
    // With the trailing white space gone, "a\n\nb \n" splits into "a", "" and "b", which gives the
    // inserts "a", "\n", "\n", "b", "\n". The blank line keeps its break but adds no empty text.
    for (const QStringView line : kept.split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) {
            delta.append(QuillOp::text(line.toString()));
        }
        delta.append(QuillOp::text(QStringLiteral("\n")));
    }
    return delta;
}

Json QuillDelta::toJson() const
{
    Json list = Json::array();
    for (const QuillOp& op : m_ops) {
        list.push_back(op.toJson());
    }
    return list;
}

QString QuillDelta::toJsonString() const
{
    return embed_json::encode(toJson());
}

qsizetype QuillDelta::length() const
{
    qsizetype total = 0;
    for (const QuillOp& op : m_ops) {
        total += op.length();
    }
    return total;
}

QString QuillDelta::plainText() const
{
    QString text;
    for (const QuillOp& op : m_ops) {
        text += op.isText() ? op.text() : QString(QChar(0xFFFC));
    }
    return text;
}

// Collects neighbouring texts in pending while their formats stay equal, and writes them out as
// one operation when the formats change, an embed comes or the document ends.
QuillDelta QuillDelta::canonical() const
{
    QuillDelta result;
    QString pending;
    Json pendingAttributes;
    bool hasPending = false;
    const auto flush = [&] {
        if (hasPending && !pending.isEmpty()) {
            result.append(QuillOp::text(pending, pendingAttributes));
        }
        pending.clear();
        hasPending = false;
    };
    for (const QuillOp& op : m_ops) {
        // An empty format map becomes null, so it compares equal to no formats and the texts on
        // both sides can merge.
        const Json attributes = hasFormats(op.attributes()) ? op.attributes() : Json(nullptr);
        if (op.isText()) {
            const QString text = op.text();
            // Skipped before the formats are compared, so an empty bold text between plain "a" and
            // plain "b" does not keep them from merging into "ab".
            if (text.isEmpty()) {
                continue;
            }
            if (hasPending && attributes != pendingAttributes) {
                flush();
            }
            pending += text;
            pendingAttributes = attributes;
            hasPending = true;
            continue;
        }
        // The text collected so far must go out before the embed, or the order would change.
        flush();
        QuillOp embed = op;
        embed.setAttributes(attributes);
        result.append(std::move(embed));
    }
    // Reached when the document is empty, ends with an embed, or ends with a text lacking its line
    // break. Plain "x" becomes "x\n" in one operation, while bold "x" is flushed first and
    // followed by a separate "\n" without formats. pendingAttributes may still hold the formats of
    // a flushed run, so it is reset before the break is added.
    if (!hasPending || !pending.endsWith(QLatin1Char('\n'))) {
        if (hasPending && !pendingAttributes.is_null()) {
            flush();
        }
        if (!hasPending) {
            pendingAttributes = nullptr;
        }
        pending += QLatin1Char('\n');
        hasPending = true;
    }
    flush();
    return result;
}

QString QuillDelta::signature() const
{
    return canonical().toJsonString();
}

bool QuillDelta::sameContent(const QuillDelta& other) const
{
    return canonical() == other.canonical();
}

// Cuts texts at their line breaks and gives each line the formats of the operation that holds its
// break. Bold "a\nb" followed by a "\n" with a header format gives line "a" with the bold map and
// line "b" with the header map; the run "b" itself stays bold.
std::vector<QuillDelta::Line> QuillDelta::lines() const
{
    std::vector<Line> lines;
    Line current;
    bool open = false;
    for (const QuillOp& op : m_ops) {
        if (!op.isText()) {
            current.runs.push_back(op);
            open = true;
            continue;
        }
        const QString text = op.text();
        qsizetype from = 0;
        // from may equal the text's size after a final break; the search then finds nothing, no
        // run is added and the loop ends.
        while (from <= text.size()) {
            const qsizetype breakAt = text.indexOf(QLatin1Char('\n'), from);
            const qsizetype end = breakAt < 0 ? text.size() : breakAt;
            if (end > from) {
                current.runs.push_back(QuillOp::text(text.mid(from, end - from), op.attributes()));
                open = true;
            }
            if (breakAt < 0) {
                break;
            }
            current.attributes = op.attributes();
            lines.push_back(std::move(current));
            current = Line();
            open = false;
            from = breakAt + 1;
        }
    }
    // A last line without a break is kept with null attributes. A document that ends in a break
    // gets no extra empty line.
    if (open) {
        lines.push_back(std::move(current));
    }
    return lines;
}

// Each operation covers the offsets from its start up to, but not including, its end. For "ab" and
// then an embed, offset 2 gives index 1 with start 2, and offset 3 gives none. An empty text
// covers no offset and is never found.
std::optional<QuillDelta::Position> QuillDelta::find(qsizetype offset) const
{
    if (offset < 0) {
        return std::nullopt;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < size(); ++i) {
        const qsizetype length = m_ops[std::size_t(i)].length();
        if (offset < start + length) {
            return Position{i, start};
        }
        start += length;
    }
    return std::nullopt;
}

bool QuillDelta::replaceAt(qsizetype offset, QuillOp op)
{
    const auto position = find(offset);
    if (!position) {
        return false;
    }
    // The whole operation goes, even when offset points into its middle.
    m_ops[std::size_t(position->index)] = std::move(op);
    return true;
}

qsizetype QuillDelta::splitText(qsizetype index, qsizetype offsetInOp)
{
    if (index < 0 || index >= size() || !m_ops[std::size_t(index)].isText()) {
        return index;
    }
    const QuillOp& op = m_ops[std::size_t(index)];
    const QString text = op.text();
    qsizetype at = offsetInOp;
    // A cut between the two halves of a surrogate pair moves before the pair: for a letter and one
    // pair, offset 2 becomes 1.
    if (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() &&
        text.at(at).isLowSurrogate()) {
        --at;
    }
    // Nothing is split at either edge. An offset at or past the end answers index + 1, which
    // equals size() for the last operation, so check it before using it as an index.
    if (at <= 0 || at >= text.size()) {
        return at >= text.size() ? index + 1 : index;
    }
    // Both halves are built before m_ops changes, because op refers to the element that head
    // overwrites.
    QuillOp head = QuillOp::text(text.left(at), op.attributes());
    QuillOp tail = QuillOp::text(text.mid(at), op.attributes());
    m_ops[std::size_t(index)] = std::move(head);
    m_ops.insert(m_ops.begin() + index + 1, std::move(tail));
    return index + 1;
}
