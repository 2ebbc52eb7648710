#include "theme/theme_applier.h"

#include "theme/app_palette.h"
#include "theme/app_style_sheet.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_style.h"
#include "theme/pelorand_theme_context.h"
#include "theme/theme_restyler.h"
#include "theme/theme_style_sheets.h"

#include <QApplication>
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
    ThemeRestyler::Change change;
    change.colours = coloursChanged;
    change.sheet = ThemeStyleSheets::of(app).update(buildAppStyleSheet(*theme));
    change.textSizes = textSizesChanged;
    ThemeRestyler::of(app).restyle(change);
}
