/*
 * Decodes one character reference and leaves doubtful ones to the full parser. decode() tries the
 * numeric form first, then looks up a run of letters and digits among the names with a semicolon,
 * and otherwise checks whether a name without one could be a legacy reference. When it returns
 * false, neither the position nor the output has changed, so the caller can hand over from a known
 * state.
 */
#include "utils/html/html_references.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

using namespace std::string_view_literals;

// Entities decoded here; any other named reference goes to the full parser.
constexpr std::array<std::pair<std::u16string_view, char16_t>, 25> kEntities{{
    {u"amp"sv, u'&'},         {u"lt"sv, u'<'},          {u"gt"sv, u'>'},
    {u"quot"sv, u'"'},        {u"apos"sv, u'\''},       {u"nbsp"sv, u'\u00a0'},
    {u"copy"sv, u'\u00a9'},   {u"reg"sv, u'\u00ae'},    {u"trade"sv, u'\u2122'},
    {u"hellip"sv, u'\u2026'}, {u"mdash"sv, u'\u2014'},  {u"ndash"sv, u'\u2013'},
    {u"lsquo"sv, u'\u2018'},  {u"rsquo"sv, u'\u2019'},  {u"ldquo"sv, u'\u201c'},
    {u"rdquo"sv, u'\u201d'},  {u"middot"sv, u'\u00b7'}, {u"bull"sv, u'\u2022'},
    {u"times"sv, u'\u00d7'},  {u"divide"sv, u'\u00f7'}, {u"deg"sv, u'\u00b0'},
    {u"laquo"sv, u'\u00ab'},  {u"raquo"sv, u'\u00bb'},  {u"yen"sv, u'\u00a5'},
    {u"euro"sv, u'\u20ac'},
}};

// Names that HTML also decodes without a semicolon.
constexpr std::array kLegacyEntities = {
    u"AElig"sv,  u"AMP"sv,    u"Aacute"sv, u"Acirc"sv,  u"Agrave"sv, u"Aring"sv,  u"Atilde"sv,
    u"Auml"sv,   u"COPY"sv,   u"Ccedil"sv, u"ETH"sv,    u"Eacute"sv, u"Ecirc"sv,  u"Egrave"sv,
    u"Euml"sv,   u"GT"sv,     u"Iacute"sv, u"Icirc"sv,  u"Igrave"sv, u"Iuml"sv,   u"LT"sv,
    u"Ntilde"sv, u"Oacute"sv, u"Ocirc"sv,  u"Ograve"sv, u"Oslash"sv, u"Otilde"sv, u"Ouml"sv,
    u"QUOT"sv,   u"REG"sv,    u"THORN"sv,  u"Uacute"sv, u"Ucirc"sv,  u"Ugrave"sv, u"Uuml"sv,
    u"Yacute"sv, u"aacute"sv, u"acirc"sv,  u"acute"sv,  u"aelig"sv,  u"agrave"sv, u"amp"sv,
    u"aring"sv,  u"atilde"sv, u"auml"sv,   u"brvbar"sv, u"ccedil"sv, u"cedil"sv,  u"cent"sv,
    u"copy"sv,   u"curren"sv, u"deg"sv,    u"divide"sv, u"eacute"sv, u"ecirc"sv,  u"egrave"sv,
    u"eth"sv,    u"euml"sv,   u"frac12"sv, u"frac14"sv, u"frac34"sv, u"gt"sv,     u"iacute"sv,
    u"icirc"sv,  u"iexcl"sv,  u"igrave"sv, u"iquest"sv, u"iuml"sv,   u"laquo"sv,  u"lt"sv,
    u"macr"sv,   u"micro"sv,  u"middot"sv, u"nbsp"sv,   u"not"sv,    u"ntilde"sv, u"oacute"sv,
    u"ocirc"sv,  u"ograve"sv, u"ordf"sv,   u"ordm"sv,   u"oslash"sv, u"otilde"sv, u"ouml"sv,
    u"para"sv,   u"plusmn"sv, u"pound"sv,  u"quot"sv,   u"raquo"sv,  u"reg"sv,    u"sect"sv,
    u"shy"sv,    u"sup1"sv,   u"sup2"sv,   u"sup3"sv,   u"szlig"sv,  u"thorn"sv,  u"times"sv,
    u"uacute"sv, u"ucirc"sv,  u"ugrave"sv, u"uml"sv,    u"uuml"sv,   u"yacute"sv, u"yen"sv,
    u"yuml"sv};

bool isAsciiAlpha(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Code points that a numeric reference yields unchanged and without fuss.
bool isPlainCodePoint(char32_t c)
{
    // Zero, carriage return, 0x80 to 0x9F, surrogates and noncharacters are among the values
    // outside these ranges, so references to them are refused.
    return c == 0x09 || c == 0x0A || (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0x10FFFF && (c & 0xFFFE) != 0xFFFE);
}

} // namespace

bool HtmlReferences::decode(QStringView in, qsizetype& at, QString& out)
{
    qsizetype pos = at + 1;
    if (pos < in.size() && in[pos] == u'#') {
        ++pos;
        const bool hex = pos < in.size() && (in[pos] == u'x' || in[pos] == u'X');
        pos += hex;
        char32_t value = 0;
        const qsizetype digitsStart = pos;
        // Eight digits at most keep the value within 32 bits, as FFFFFFFF just fits. A ninth digit
        // is left where the semicolon is expected, so the reference is refused.
        while (pos < in.size() && pos - digitsStart < 8) {
            const char16_t c = in[pos].unicode();
            int digit = -1;
            if (isAsciiDigit(c)) {
                digit = c - u'0';
            } else if (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
                // Setting bit 0x20 lowers the letter: 'F' (0x46) becomes 'f' (0x66), giving 5 + 10
                // = 15.
                digit = (c | 0x20) - u'a' + 10;
            }
            if (digit < 0) {
                break;
            }
            value = value * (hex ? 16 : 10) + char32_t(digit);
            ++pos;
        }
        if (pos == digitsStart || pos >= in.size() || in[pos] != u';' || !isPlainCodePoint(value)) {
            return false;
        }
        out += QString::fromUcs4(&value, 1);
        at = pos + 1;
        return true;
    }
    while (pos < in.size() &&
           (isAsciiAlpha(in[pos].unicode()) || isAsciiDigit(in[pos].unicode()))) {
        ++pos;
    }
    // For "&amp;" at 0, pos stops at 4 and the name is the three characters from 1; at then
    // becomes 5.
    const QStringView name = in.sliced(at + 1, pos - at - 1);
    if (pos < in.size() && in[pos] == u';') {
        for (const auto& [entity, character] : kEntities) {
            if (name == QStringView(entity)) {
                out += QChar(character);
                at = pos + 1;
                return true;
            }
        }
        // An unlisted name goes to the full parser, while an empty one, as in "&;", falls through
        // to the bare '&'.
        if (!name.isEmpty()) {
            return false;
        }
    } else {
        for (std::u16string_view legacy : kLegacyEntities) {
            // A prefix is enough, because legacy names are recognised even when letters follow:
            // "&copyx" starts with "copy" and is refused, while "&b=2" matches none and stays
            // literal.
            if (name.startsWith(QStringView(legacy))) {
                return false;
            }
        }
    }
    // Only the '&' is copied; the characters after it are left for the caller to read as ordinary
    // text.
    out += QLatin1Char('&');
    ++at;
    return true;
}
