/*
 * Turns the stored text of the appearance choice into an enum value, writes it back, and maps it
 * to the ThemeMode. Unrecognised text becomes system on reading, so it is written back as "system"
 * rather than preserved.
 */
#include "models/app_theme_preference.h"

#include "utils/text_rules.h"

AppThemePreference AppThemePreference::fromStorage(const std::optional<QString>& text)
{
    if (!text) {
        return system;
    }
    const QString value = text::trimmed(*text);
    if (value == QLatin1String("light")) {
        return light;
    }
    if (value == QLatin1String("dark")) {
        return dark;
    }
    return system;
}

QString AppThemePreference::storageValue() const
{
    switch (m_value) {
    case light:
        return QStringLiteral("light");
    case dark:
        return QStringLiteral("dark");
    case system:
        break;
    }
    // Reached for system and for a value outside the enumerators, so the result is text that
    // fromStorage can read.
    return QStringLiteral("system");
}

ThemeMode AppThemePreference::themeMode() const
{
    switch (m_value) {
    case light:
        return ThemeMode::light;
    case dark:
        return ThemeMode::dark;
    case system:
        break;
    }
    return ThemeMode::system;
}
