#pragma once

#include "utils/json.h"

#include <QString>

#include <optional>
#include <vector>

// One insert of a composer document: a non-empty text or an embed map {key: value}, with an
// optional ordered map of formats. Unknown embed keys and values are kept as they were read.
class QuillOp {
public:
    QuillOp() = default;
    static QuillOp text(const QString& text, Json attributes = nullptr);
    static QuillOp embed(const QString& key, Json value, Json attributes = nullptr);
    // An operation map as a document holds it; none when its insert is neither a text nor an
    // embed map with at least one entry.
    static std::optional<QuillOp> fromJson(const Json& value);
    Json toJson() const;

    bool isText() const { return m_insert.is_string(); }
    bool isEmbed() const { return m_insert.is_object(); }
    QString text() const;
    // The embed's first key and its value.
    QString embedKey() const;
    const Json& embedValue() const;
    const Json& insert() const { return m_insert; }
    void setInsert(Json insert) { m_insert = std::move(insert); }
    // Null when the operation has no formats.
    const Json& attributes() const { return m_attributes; }
    const Json& attribute(std::string_view name) const;
    void setAttributes(Json attributes);

    // UTF-16 code units of a text; 1 for an embed.
    qsizetype length() const;

    friend bool operator==(const QuillOp&, const QuillOp&) = default;

private:
    Json m_insert = "";
    Json m_attributes;
};

// A composer document: an ordered list of insert operations. Offsets count a text by its UTF-16
// code units and every embed as one position, the same positions as plainText().
class QuillDelta {
public:
    // One line: its inline runs (texts without the line break, and embeds) and the formats
    // carried by the line break that ends it.
    struct Line {
        std::vector<QuillOp> runs;
        Json attributes;
    };
    struct Position {
        qsizetype index = 0; // the operation
        qsizetype start = 0; // the offset of its first position
    };

    QuillDelta() = default;
    explicit QuillDelta(std::vector<QuillOp> ops);
    // The empty document: one line break.
    static QuillDelta empty();
    // A list keeps its readable operation maps and skips everything else; any other value gives
    // the empty document.
    static QuillDelta fromJson(const Json& value);
    static QuillDelta fromJsonString(const QString& text);
    // Plain text as a document: trailing white space stripped, one insert per non-empty line
    // followed by a line break; nothing left gives the empty document.
    static QuillDelta fromText(const QString& text);
    Json toJson() const;
    QString toJsonString() const;

    const std::vector<QuillOp>& ops() const { return m_ops; }
    std::vector<QuillOp>& ops() { return m_ops; }
    bool isEmpty() const { return m_ops.empty(); }
    qsizetype size() const { return qsizetype(m_ops.size()); }
    void append(QuillOp op) { m_ops.push_back(std::move(op)); }

    qsizetype length() const;
    // The text with U+FFFC for every embed.
    QString plainText() const;

    // Adjacent texts with equal formats merged, empty texts and empty or null formats dropped,
    // and a final line break.
    QuillDelta canonical() const;
    // The compact JSON text of the canonical form.
    QString signature() const;
    // Equal canonical forms.
    bool sameContent(const QuillDelta& other) const;

    std::vector<Line> lines() const;

    // visit(const QuillOp&, qsizetype index, qsizetype offset) for every operation in order.
    template <typename Visitor>
    void forEachOp(Visitor&& visit) const
    {
        qsizetype offset = 0;
        for (qsizetype i = 0; i < size(); ++i) {
            visit(m_ops[std::size_t(i)], i, offset);
            offset += m_ops[std::size_t(i)].length();
        }
    }
    // The operation that holds the position at offset; none beyond the end.
    std::optional<Position> find(qsizetype offset) const;
    // Replaces the operation that holds the offset; false when there is none.
    bool replaceAt(qsizetype offset, QuillOp op);
    // Splits the text operation at index so that a new operation starts at the given offset
    // inside it, moved back by one when it would cut a surrogate pair. Answers the index of the
    // operation that starts at the split; the same index when nothing was split.
    qsizetype splitText(qsizetype index, qsizetype offsetInOp);

    friend bool operator==(const QuillDelta&, const QuillDelta&) = default;

private:
    std::vector<QuillOp> m_ops;
};
