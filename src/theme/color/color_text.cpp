/*
 * Writes colours as hex text and reads them back from names or hex digits. Parsing normalises the
 * text first, then tries names, then hex, and returns no value for anything it cannot read.
 */
#include "theme/color/color_text.h"

#include "theme/color/material_palette.h"
#include "utils/text_rules.h"

QString colorToHex(const QColor& color)
{
    const QRgb argb = color.rgba();
    // Pads to eight digits so that the last six are always the RGB part: 0xFF0B6E4F gives
    // "0b6e4f", and alpha is lost.
    return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).right(6);
}

namespace {

std::optional<QColor> namedColor(const QString& name)
{
    if (name == QLatin1String("transparent")) {
        return QColor::fromRgba(0x00000000);
    }
    if (name == QLatin1String("black")) {
        return QColor::fromRgba(0xFF000000);
    }
    if (name == QLatin1String("white")) {
        return QColor::fromRgba(0xFFFFFFFF);
    }
    // The swatches are matched under the "grey" spelling, so the two "gray" forms are mapped to
    // it.
    QString canonical = name;
    if (canonical == QLatin1String("gray")) {
        canonical = QStringLiteral("grey");
    } else if (canonical == QLatin1String("bluegray")) {
        canonical = QStringLiteral("bluegrey");
    }
    for (const MaterialSwatch& swatch : materialPalette::swatches()) {
        if (swatch.name == canonical) {
            return swatch.primary;
        }
    }
    return std::nullopt;
}

// Accepts lower case only, so callers must lower the text first; empty text passes.
bool isHexDigits(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f');
        if (!hex) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QColor> tryParseColorValue(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    QString value = text::trimmed(*text).toLower();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    if (std::optional<QColor> named = namedColor(value)) {
        return named;
    }
    if (value.startsWith(QLatin1Char('#'))) {
        value.remove(0, 1);
    } else if (value.startsWith(QLatin1String("0x"))) {
        value.remove(0, 2);
    }
    // Six digits mean an opaque colour; with eight, alpha comes first.
    if (value.size() == 6) {
        value.prepend(QLatin1String("ff"));
    }
    // The digit check also stops "0x0x123456", whose remaining "0x123456" has eight characters and
    // would be accepted by toUInt.
    if (value.size() != 8 || !isHexDigits(value)) {
        return std::nullopt;
    }
    bool ok = false;
    const uint argb = value.toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    return QColor::fromRgba(argb);
}
