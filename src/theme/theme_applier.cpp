#include "theme/theme_applier.h"

#include "theme/app_palette.h"
#include "theme/app_style_sheet.h"
#include "theme/focus_ring.h"
#include "theme/pelorand_style.h"
#include "theme/pelorand_theme_context.h"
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
    PelorandThemeContext::setApplicationTheme(theme);
    QApplication::setPalette(buildAppPalette(*theme));
    const QFont font = theme->textTheme.font(TextRole::bodyMedium);
    if (QApplication::font() != font) {
        QApplication::setFont(font);
    }
    ThemeStyleSheets::of(app).apply(buildAppStyleSheet(*theme));
}
