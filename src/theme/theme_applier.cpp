#include "theme/theme_applier.h"

#include "theme/app_palette.h"
#include "theme/app_style_sheet.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_style.h"
#include "theme/pelorand_theme_context.h"
#include "theme/theme_style_sheets.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace {

// The style this program installed; with a style sheet set, the application's style is the
// sheet's style around it.
QPointer<PelorandStyle>& installedStyle()
{
    static QPointer<PelorandStyle> style;
    return style;
}

bool styleInstalled()
{
    const QStyle* current = QApplication::style();
    const PelorandStyle* installed = installedStyle();
    return installed && (current == installed || current == installed->parent());
}

bool sameTextSizes(const TextTheme& a, const TextTheme& b)
{
    for (int role = 0; role < kTextRoleCount; ++role) {
        if (a.style(TextRole(role)).fontSize != b.style(TextRole(role)).fontSize) {
            return false;
        }
    }
    return true;
}

// Widgets style their texts from the theme when it changes (followTheme and changeEvent), told
// by the palette and style changes a new theme brings. New sizes alone bring neither, so every
// widget is told of a style change directly: it lays itself out again, without the repolish
// that a platform theme change would cost each widget.
void announceNewTextSizes()
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        QEvent change(QEvent::StyleChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}

} // namespace

void applyAppTheme(QApplication& app, std::shared_ptr<const AppTheme> theme)
{
    if (!theme) {
        return;
    }
    // Every part below restyles the whole window, so each is done only when it changes.
    if (!styleInstalled()) {
        installedStyle() = new PelorandStyle;
        QApplication::setStyle(installedStyle());
        focusRing::watchPointerPresses(app);
    }
    const std::shared_ptr<const AppTheme> previous = PelorandThemeContext::theme(nullptr);
    const QPalette palette = buildAppPalette(*theme);
    // A new font scale keeps every colour: the palettes stay as they are.
    const bool coloursChanged =
        previous->brightness != theme->brightness || buildAppPalette(*previous) != palette;
    const bool textSizesChanged = !sameTextSizes(previous->textTheme, theme->textTheme);
    PelorandThemeContext::setApplicationTheme(theme);
    if (coloursChanged || QApplication::palette() != palette) {
        QApplication::setPalette(palette);
    }
    const QFont font = theme->textTheme.font(TextRole::bodyMedium);
    if (QApplication::font() != font) {
        QApplication::setFont(font);
    }
    ThemeStyleSheets::of(app).apply(buildAppStyleSheet(*theme), coloursChanged);
    if (textSizesChanged) {
        announceNewTextSizes();
    }
}
