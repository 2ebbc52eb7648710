#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <array>

// The fifteen Material 3 type roles.
enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

inline constexpr int kTextRoleCount = 15;

struct TextStyle {
    QString fontFamily;
    double fontSize = 14; // logical pixels
    QFont::Weight weight = QFont::Normal;
    double letterSpacing = 0; // logical pixels
    double height = 1.0;      // line height as a multiple of the font size
    QColor color;

    QFont font() const;
    // Line height in logical pixels.
    double lineHeight() const { return fontSize * height; }
};

// One style per type role.
class TextTheme {
public:
    // The Material 3 type scale in the given family and colour.
    static TextTheme material3(const QString& family, const QColor& color);

    // Base sizes, before any scale.
    static double baseFontSize(TextRole role);

    const TextStyle& style(TextRole role) const { return m_styles[static_cast<int>(role)]; }
    QFont font(TextRole role) const { return style(role).font(); }

    // A copy whose sizes are the base sizes times the scale of each group: display, headline
    // and title by titleScale, body by contentScale, label by metaScale.
    TextTheme scaled(double titleScale, double contentScale, double metaScale) const;
    TextTheme withColor(const QColor& color) const;

private:
    std::array<TextStyle, kTextRoleCount> m_styles;
};
