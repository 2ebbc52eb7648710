/*
 * Stores themes as a dynamic property on widgets and on the application object, and finds the one
 * in force by walking up from a widget. The colour, text style and font getters all go through
 * theme(), so they follow the same order of lookup. Nothing is cached between calls, so a changed
 * property counts from the next read.
 */
#include "theme/pelorand_theme_context.h"

#include "theme/app_palette.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

using SharedTheme = std::shared_ptr<const AppTheme>;
// Lets a QVariant, and so a property, hold the shared pointer.
Q_DECLARE_METATYPE(SharedTheme)

namespace {

const char* const kThemeProperty = "pelorandTheme";

SharedTheme storedTheme(const QObject* object)
{
    // Only a dynamic property holds the theme: looking among those alone spares the search of
    // every declared property of the class, on each paint of each widget up its parents.
    if (!object || !object->dynamicPropertyNames().contains(kThemeProperty)) {
        return nullptr;
    }
    const QVariant value = object->property(kThemeProperty);
    return value.isValid() ? value.value<SharedTheme>() : nullptr;
}

const SharedTheme& defaultTheme()
{
    // Built on first use and then kept for the life of the program.
    static const SharedTheme theme =
        std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput{}, Brightness::light));
    return theme;
}

} // namespace

SharedTheme PelorandThemeContext::theme(const QWidget* widget)
{
    // parentWidget() also crosses window borders, so a dialog takes the theme of the widget it was
    // opened with as parent.
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (SharedTheme found = storedTheme(current)) {
            return found;
        }
    }
    if (SharedTheme found = storedTheme(QCoreApplication::instance())) {
        return found;
    }
    return defaultTheme();
}

ColorScheme PelorandThemeContext::colorScheme(const QWidget* widget)
{
    return theme(widget)->colorScheme;
}

PelorandSemanticColors PelorandThemeContext::semanticColors(const QWidget* widget)
{
    // The local pointer keeps the theme alive while the extension it owns is copied.
    const SharedTheme current = theme(widget);
    if (const auto* colors = current->extension<PelorandSemanticColors>()) {
        return *colors;
    }
    return PelorandSemanticColors::fromScheme(current->colorScheme);
}

TextStyle PelorandThemeContext::textStyle(const QWidget* widget, TextRole role)
{
    return theme(widget)->textTheme.style(role);
}

QFont PelorandThemeContext::font(const QWidget* widget, TextRole role)
{
    return theme(widget)->textTheme.font(role);
}

void PelorandThemeContext::setTheme(QWidget* scope, SharedTheme theme)
{
    if (!scope) {
        return;
    }
    if (!theme) {
        // Setting an invalid QVariant removes a dynamic property, and the default palette lets the
        // widget inherit again.
        scope->setProperty(kThemeProperty, QVariant());
        scope->setPalette(QPalette());
        return;
    }
    // The palette has to be built first, because the next line moves the theme away.
    const QPalette palette = buildAppPalette(*theme);
    scope->setProperty(kThemeProperty, QVariant::fromValue(std::move(theme)));
    // A palette change reaches every child and makes it repaint with the new theme.
    scope->setPalette(palette);
}

void PelorandThemeContext::setApplicationTheme(SharedTheme theme)
{
    // Does nothing before the application object exists, and sets no palette, unlike setTheme.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->setProperty(kThemeProperty,
                         theme ? QVariant::fromValue(std::move(theme)) : QVariant());
    }
}
