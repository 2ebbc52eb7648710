#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Six lower-case hexadecimal digits rrggbb; the alpha is never written.
QString colorToHex(const QColor& color);

// A colour from "#rrggbb", "rrggbb", "0xrrggbb", eight digits aarrggbb (with the same
// prefixes) or a colour name ("black", "white", "transparent", the Material hues such as
// "deeppurple"); trimmed, any case. Anything else gives nothing.
std::optional<QColor> tryParseColorValue(const std::optional<QString>& text);
