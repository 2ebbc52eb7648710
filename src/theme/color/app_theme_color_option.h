#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One of the program's predefined theme colours: a stable id (lower-case words joined by "-"),
// the name shown to the user and the opaque ARGB value.
struct AppThemeColorOption {
    QString id;
    QString label;
    quint32 value = 0;

    bool operator==(const AppThemeColorOption&) const = default;
};

// The sixteen predefined theme colours, in the order the theme colour page shows them.
const QList<AppThemeColorOption>& predefinedThemeColorOptions();

// The first predefined colour whose value equals the argument with its alpha byte forced to
// 0xFF; none when no colour matches.
std::optional<AppThemeColorOption> findPredefinedThemeColorOptionByValue(quint32 value);
