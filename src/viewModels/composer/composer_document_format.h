#pragma once

#include "models/composer/quill_delta.h"
#include "utils/json.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTextListFormat>

#include <string_view>

// How a composer document lives in a QTextDocument. A run's inline attributes are one char
// format property and a line's attributes one block format property, both the compact JSON
// text of the attribute map (unknown keys kept, key order kept). The look (weights, colours,
// sizes, lists, margins) is written from those maps in the same edit and never read back. An
// embed is one U+FFFC object character of kEmbedObjectType carrying its key, the JSON text of
// its value and an instance id that stays with the character.
namespace composer_document_format {

inline constexpr int kEmbedObjectType = QTextFormat::UserObject + 0x70;

enum Property : int {
    kInlineAttributes = QTextFormat::UserProperty + 0x700,
    kLineAttributes,
    kEmbedKey,
    kEmbedValue,
    // The members of an embed map after its first one, as JSON text; only when there are any.
    kEmbedExtra,
    kEmbedInstanceId,
    // Set on the lines of a block quote, which the editor marks with a painted rule.
    kBlockquote,
};

inline constexpr char16_t kObjectCharacter = u'\uFFFC';

// The attributes that belong to a line: found on other characters they move to the line's
// break. Every attribute carried by a line break, known or not, belongs to its line.
bool isLineAttribute(std::string_view key);

// The format of text with these inline attributes on a line with these line attributes.
QTextCharFormat textFormat(const Json& inlineAttributes, const Json& lineAttributes);
// The format of one embed character.
QTextCharFormat embedFormat(const QuillOp& embed, quint64 instanceId);
// A line's format, without list membership (lists are joined separately).
QTextBlockFormat blockFormat(const Json& lineAttributes);
// The list look of a list line: its kind and nesting by indent.
QTextListFormat listFormat(const Json& lineAttributes);

bool isEmbed(const QTextFormat& format);
// Null when there are none.
Json inlineAttributes(const QTextFormat& format);
Json lineAttributes(const QTextBlockFormat& format);
// The embed operation a character format stands for, its inline attributes included.
QuillOp embedOp(const QTextCharFormat& format);
quint64 embedInstanceId(const QTextFormat& format);

// The list kind of a line ("bullet", "ordered", ...), empty when it is no list line.
QString listKind(const Json& lineAttributes);
// The line's "indent", clamped to 0..8.
int indentOf(const Json& lineAttributes);

// Text as the document can hold it, at the same length: line breaks of every kind become "\n",
// object characters, frame markers and lone surrogates become U+FFFD.
QString documentText(QStringView text);

} // namespace composer_document_format
