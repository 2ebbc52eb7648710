/*
 * Reads the "style" text of a post element into a small record of colours, font settings,
 * decoration and alignment. parsePostInlineStyle cuts the text into declarations and hands each
 * known property to a reader, which writes into the shared result. Declarations are applied in
 * order, so a later one overwrites an earlier one, while an unknown property or an unreadable
 * value leaves the result as it was. The helpers work on views into the caller's text, and limits
 * on length and count bound the work.
 */
#include "models/post/post_inline_style.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// Longer attributes are not read at all; nobody writes that much inline style by hand.
constexpr qsizetype kMaxStyleLength = 4096;
// Counts declarations that have a name before the colon, known or not. After the 64th, reading
// stops and what was read so far is kept.
constexpr int kMaxDeclarations = 64;

// The white space of CSS, narrower than QChar::isSpace: a no-break space is not trimmed and does
// not separate tokens.
bool isCssSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The result points into the same characters as the argument, so it must not outlive them. Text of
// nothing but spaces gives an empty view.
QStringView trimmedView(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isCssSpace(text[start])) {
        ++start;
    }
    while (end > start && isCssSpace(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// Drops a trailing "!important".
QStringView withoutImportant(QStringView value)
{
    // Cuts at the first "!" whatever follows it, then trims again, so "red !important" gives "red"
    // without the space.
    const qsizetype bang = value.indexOf(u'!');
    return bang < 0 ? value : trimmedView(value.left(bang));
}

std::optional<double> parseNumber(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Qt's number parser also accepts words such as "inf" and "nan"; the finite test keeps them
    // out of the later arithmetic.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<QColor> parseHexColor(QStringView hex)
{
    for (const QChar c : hex) {
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F')) {
            return std::nullopt;
        }
    }
    // A single digit is doubled by the factor 17: "8" gives 8 * 17 = 136, the same as "88".
    auto nibble = [&](qsizetype i) { return hex.mid(i, 1).toInt(nullptr, 16); };
    auto byte = [&](qsizetype i) { return hex.mid(i, 2).toInt(nullptr, 16); };
    // CSS puts alpha last, whereas QColor reads an eight-digit string with alpha first, so the
    // parts are picked out by hand: "ff000080" is red with alpha 128. Other lengths, an empty one
    // included, give no colour.
    switch (hex.size()) {
    case 3:
        return QColor(nibble(0) * 17, nibble(1) * 17, nibble(2) * 17);
    case 4:
        return QColor(nibble(0) * 17, nibble(1) * 17, nibble(2) * 17, nibble(3) * 17);
    case 6:
        return QColor(byte(0), byte(2), byte(4));
    case 8:
        return QColor(byte(0), byte(2), byte(4), byte(6));
    default:
        return std::nullopt;
    }
}

// One channel of rgb(): 0..255 or a percentage.
std::optional<int> parseChannel(QStringView text)
{
    text = trimmedView(text);
    const bool percent = text.endsWith(u'%');
    const std::optional<double> value = parseNumber(percent ? text.chopped(1) : text);
    if (!value) {
        return std::nullopt;
    }
    // 100 percent corresponds to 255, so "20%" gives 51. Values out of range are clamped and not
    // refused: "300" becomes 255 and "-5" becomes 0.
    const double scaled = percent ? *value * 2.55 : *value;
    return int(std::lround(std::clamp(scaled, 0.0, 255.0)));
}

std::optional<int> parseAlpha(QStringView text)
{
    text = trimmedView(text);
    const bool percent = text.endsWith(u'%');
    const std::optional<double> value = parseNumber(percent ? text.chopped(1) : text);
    if (!value) {
        return std::nullopt;
    }
    // Alpha is a fraction of 1 and not a value up to 255: "0.5" and "50%" both give 128, and "2"
    // is clamped to 255.
    const double fraction = percent ? *value / 100 : *value;
    return int(std::lround(std::clamp(fraction, 0.0, 1.0) * 255));
}

std::optional<QColor> parseRgbFunction(QStringView value)
{
    const qsizetype open = value.indexOf(u'(');
    if (open < 0 || !value.endsWith(u')')) {
        return std::nullopt;
    }
    const QStringView name = trimmedView(value.left(open));
    if (name.compare(u"rgb", Qt::CaseInsensitive) != 0 &&
        name.compare(u"rgba", Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    // Drops both brackets. The length cannot be negative, since the value ends with ")" and
    // therefore has at least that character after the "(".
    QStringView inside = value.mid(open + 1, value.size() - open - 2);
    // Both "r, g, b, a" and "r g b / a".
    QList<QStringView> parts;
    qsizetype start = 0;
    // Runs one step past the end so that the last part is stored too. Comma, slash and space count
    // alike and empty parts are skipped: "255 0 0 / 50%" gives the parts 255, 0, 0 and 50%.
    for (qsizetype i = 0; i <= inside.size(); ++i) {
        if (i == inside.size() || inside[i] == u',' || inside[i] == u'/' || isCssSpace(inside[i])) {
            const QStringView part = inside.mid(start, i - start);
            if (!part.isEmpty()) {
                parts.append(part);
            }
            start = i + 1;
        }
        // Stops at the fifth part, so a long argument list is not collected to its end.
        if (parts.size() > 4) {
            return std::nullopt;
        }
    }
    if (parts.size() != 3 && parts.size() != 4) {
        return std::nullopt;
    }
    const auto r = parseChannel(parts[0]);
    const auto g = parseChannel(parts[1]);
    const auto b = parseChannel(parts[2]);
    const auto a = parts.size() == 4 ? parseAlpha(parts[3]) : std::optional<int>(255);
    // One unreadable part rejects the whole colour; no channel falls back to zero.
    if (!r || !g || !b || !a) {
        return std::nullopt;
    }
    return QColor(*r, *g, *b, *a);
}

// Factors on the scale that readFontSize also uses for "em" and "%", with "medium" as 1.0. None
// means that the value is not a keyword, and the caller goes on to units.
std::optional<double> keywordScale(QStringView value)
{
    struct Keyword {
        const char16_t* name;
        double scale;
    };
    static constexpr Keyword keywords[] = {
        {u"xx-small", 0.6}, {u"x-small", 0.75}, {u"small", 0.89},   {u"medium", 1.0},
        {u"large", 1.2},    {u"x-large", 1.5},  {u"xx-large", 2.0}, {u"xxx-large", 3.0},
        {u"smaller", 0.83}, {u"larger", 1.2},
    };
    for (const Keyword& keyword : keywords) {
        if (value.compare(QStringView(keyword.name), Qt::CaseInsensitive) == 0) {
            return keyword.scale;
        }
    }
    return std::nullopt;
}

void readFontSize(QStringView value, PostInlineStyle& style)
{
    if (const auto scale = keywordScale(value)) {
        style.fontScale = scale;
        return;
    }
    struct Unit {
        const char16_t* suffix;
        bool relative;
        double factor;
    };
    // The order matters: "1.5rem" also ends with "em", and testing "em" first would leave "1.5r",
    // which is no number. Absolute units end up as pixels, so "12pt" is 12 * 4 / 3 = 16; relative
    // ones end up as a factor, so "120%" is 1.2.
    static constexpr Unit units[] = {
        {u"px", false, 1.0}, {u"pt", false, 4.0 / 3.0}, {u"rem", true, 1.0},
        {u"em", true, 1.0},  {u"%", true, 0.01},
    };
    for (const Unit& unit : units) {
        const QStringView suffix(unit.suffix);
        if (value.endsWith(suffix, Qt::CaseInsensitive)) {
            const auto number = parseNumber(trimmedView(value.chopped(suffix.size())));
            // A matching unit settles the case: with a bad, zero or negative number the size stays
            // as earlier declarations left it.
            if (!number || *number <= 0) {
                return;
            }
            if (unit.relative) {
                style.fontScale = *number * unit.factor;
            } else {
                style.fontPixelSize = *number * unit.factor;
            }
            return;
        }
    }
}

void readTextDecoration(QStringView value, PostInlineStyle& style)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        // A token ends at a space or at the end of the value, hence the extra step of the loop.
        // Tokens take effect from left to right, and others, such as a colour or "wavy", are
        // passed over.
        if (i < value.size() && !isCssSpace(value[i])) {
            continue;
        }
        const QStringView token = value.mid(start, i - start);
        start = i + 1;
        if (token.compare(u"underline", Qt::CaseInsensitive) == 0) {
            style.underline = true;
        } else if (token.compare(u"line-through", Qt::CaseInsensitive) == 0) {
            style.strikeOut = true;
        } else if (token.compare(u"none", Qt::CaseInsensitive) == 0) {
            style.underline = false;
            style.strikeOut = false;
        }
    }
}

void readFontWeight(QStringView value, PostInlineStyle& style)
{
    if (value.compare(u"bold", Qt::CaseInsensitive) == 0 ||
        value.compare(u"bolder", Qt::CaseInsensitive) == 0) {
        style.bold = true;
    } else if (value.compare(u"normal", Qt::CaseInsensitive) == 0 ||
               value.compare(u"lighter", Qt::CaseInsensitive) == 0) {
        style.bold = false;
    } else if (const auto number = parseNumber(value)) {
        // Numeric weights are reduced to bold or not: 500 is not bold, 600 is.
        style.bold = *number >= 600;
    }
}

void readAlignment(QStringView value, PostInlineStyle& style)
{
    if (value.compare(u"left", Qt::CaseInsensitive) == 0 ||
        value.compare(u"start", Qt::CaseInsensitive) == 0) {
        // "start" and "end" are taken as left and right, without regard to the direction of the
        // text.
        style.alignment = Qt::AlignLeft;
    } else if (value.compare(u"right", Qt::CaseInsensitive) == 0 ||
               value.compare(u"end", Qt::CaseInsensitive) == 0) {
        style.alignment = Qt::AlignRight;
    } else if (value.compare(u"center", Qt::CaseInsensitive) == 0) {
        style.alignment = Qt::AlignHCenter;
    } else if (value.compare(u"justify", Qt::CaseInsensitive) == 0) {
        style.alignment = Qt::AlignJustify;
    }
}

// The first colour token of a "background" shorthand.
std::optional<QColor> backgroundShorthandColor(QStringView value)
{
    if (const auto color = parseCssColor(value)) {
        return color;
    }
    // "url(...) #fff no-repeat" and the like: try each space-separated token, keeping
    // functions such as rgb(1, 2, 3) whole.
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        if (i < value.size()) {
            if (value[i] == u'(') {
                ++depth;
            } else if (value[i] == u')') {
                --depth;
            }
            // A space splits tokens just outside brackets. In "url(a b) #fff no-repeat" the first
            // token is "url(a b)", which is skipped, and the second gives white. The step past the
            // end closes the last token even if a bracket was left open.
            if (depth > 0 || !isCssSpace(value[i])) {
                continue;
            }
        }
        const QStringView token = value.mid(start, i - start);
        start = i + 1;
        if (token.isEmpty() || token.startsWith(u"url(", Qt::CaseInsensitive)) {
            continue;
        }
        if (const auto color = parseCssColor(token)) {
            return color;
        }
    }
    return std::nullopt;
}

} // namespace

// A field added to the record has to be tested here as well, or a style that sets nothing else
// would count as empty.
bool PostInlineStyle::isEmpty() const
{
    return !color && !background && !bold && !italic && !underline && !strikeOut &&
           !fontPixelSize && !fontScale && !alignment;
}

std::optional<QColor> parseCssColor(QStringView value)
{
    value = trimmedView(value);
    // The length limit applies to the trimmed value and holds for each caller, the tokens of a
    // background shorthand included.
    if (value.isEmpty() || value.size() > 64) {
        return std::nullopt;
    }
    if (value.startsWith(u'#')) {
        return parseHexColor(value.mid(1));
    }
    // From here a value with a bracket can be nothing but rgb() or rgba(); other functions give no
    // colour.
    if (value.contains(u'(')) {
        return parseRgbFunction(value);
    }
    if (value.compare(u"transparent", Qt::CaseInsensitive) == 0) {
        return QColor(Qt::transparent);
    }
    // Lets plain letters through to the name lookup, so text with digits, inner spaces or
    // punctuation is refused before QColor sees it.
    for (const QChar c : value) {
        if (!(c >= u'a' && c <= u'z') && !(c >= u'A' && c <= u'Z')) {
            return std::nullopt;
        }
    }
    const QColor named = QColor::fromString(value.toString().toLower());
    if (!named.isValid()) {
        return std::nullopt;
    }
    return named;
}

PostInlineStyle parsePostInlineStyle(QStringView style)
{
    PostInlineStyle result;
    // An overlong style is dropped whole and not cut off, so the caller gets the empty result.
    if (style.size() > kMaxStyleLength) {
        return result;
    }
    int declarations = 0;
    qsizetype start = 0;
    while (start < style.size() && declarations < kMaxDeclarations) {
        qsizetype end = style.indexOf(u';', start);
        if (end < 0) {
            end = style.size();
        }
        const QStringView declaration = style.mid(start, end - start);
        start = end + 1;
        const qsizetype colon = declaration.indexOf(u':');
        // Without a colon, or with nothing before it, the piece is skipped and does not count
        // towards the limit. The split is at the first colon, so later colons stay in the value.
        if (colon <= 0) {
            continue;
        }
        ++declarations;
        const QStringView name = trimmedView(declaration.left(colon));
        const QStringView value = withoutImportant(trimmedView(declaration.mid(colon + 1)));
        if (value.isEmpty()) {
            continue;
        }
        if (name.compare(u"color", Qt::CaseInsensitive) == 0) {
            // A fully transparent text colour is ignored, which keeps the text visible in the
            // colour set earlier or by default.
            if (const auto color = parseCssColor(value); color && color->alpha() > 0) {
                result.color = color;
            }
        } else if (name.compare(u"background-color", Qt::CaseInsensitive) == 0 ||
                   name.compare(u"background", Qt::CaseInsensitive) == 0) {
            const bool shorthand = name.compare(u"background", Qt::CaseInsensitive) == 0;
            const auto color = shorthand ? backgroundShorthandColor(value) : parseCssColor(value);
            if (color) {
                // Here a transparent colour does have an effect:
                // "background:#fff;background:transparent" ends without a background. A value with
                // no readable colour leaves the earlier one in place.
                result.background = color->alpha() > 0 ? color : std::nullopt;
            }
        } else if (name.compare(u"font-weight", Qt::CaseInsensitive) == 0) {
            readFontWeight(value, result);
        } else if (name.compare(u"font-style", Qt::CaseInsensitive) == 0) {
            // The prefix test on "oblique" also accepts a form with an angle, such as "oblique
            // 10deg".
            if (value.compare(u"italic", Qt::CaseInsensitive) == 0 ||
                value.startsWith(u"oblique", Qt::CaseInsensitive)) {
                result.italic = true;
            } else if (value.compare(u"normal", Qt::CaseInsensitive) == 0) {
                result.italic = false;
            }
        } else if (name.compare(u"text-decoration", Qt::CaseInsensitive) == 0 ||
                   name.compare(u"text-decoration-line", Qt::CaseInsensitive) == 0) {
            readTextDecoration(value, result);
        } else if (name.compare(u"font-size", Qt::CaseInsensitive) == 0) {
            readFontSize(value, result);
        } else if (name.compare(u"text-align", Qt::CaseInsensitive) == 0) {
            readAlignment(value, result);
        }
    }
    return result;
}
