#pragma once

#include "models/theme_mode.h"

#include <QString>

#include <optional>

// The user's choice of light or dark appearance; stored as "system", "light" or "dark".
class AppThemePreference {
public:
    enum Value { system, light, dark };

    constexpr AppThemePreference() = default;
    constexpr AppThemePreference(Value value)
        : m_value(value)
    {}

    constexpr operator Value() const { return m_value; }

    // Trimmed "light" or "dark"; anything else, in any other case too, is system.
    static AppThemePreference fromStorage(const std::optional<QString>& text);
    QString storageValue() const;
    ThemeMode themeMode() const;

private:
    Value m_value = system;
};
