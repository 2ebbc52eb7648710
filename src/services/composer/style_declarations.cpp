/*
 * Splits a style text at its semicolons and each piece at its first colon, then collects the pairs
 * by name.
 */
#include "services/composer/style_declarations.h"

#include "utils/text_rules.h"

QHash<QString, QString> parseStyleDeclarations(const QString& style)
{
    QHash<QString, QString> declarations;
    for (const QStringView piece : QStringView(style).split(QLatin1Char(';'))) {
        const qsizetype colon = piece.indexOf(QLatin1Char(':'));
        // Skips a piece with no colon or with nothing before it.
        if (colon <= 0) {
            continue;
        }
        const QString name = text::trimmed(piece.left(colon).toString()).toLower();
        const QString value = text::trimmed(piece.mid(colon + 1).toString());
        if (!name.isEmpty() && !value.isEmpty()) {
            declarations.insert(name, value);
        }
    }
    return declarations;
}
