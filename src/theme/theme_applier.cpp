#include "theme/theme_applier.h"

#include "theme/app_palette.h"
#include "theme/app_style_sheet.h"
#include "theme/pelorand_style.h"
#include "theme/pelorand_theme_context.h"

#include <QApplication>

void applyAppTheme(QApplication& app, std::shared_ptr<const AppTheme> theme)
{
    if (!theme) {
        return;
    }
    if (!qobject_cast<PelorandStyle*>(QApplication::style())) {
        QApplication::setStyle(new PelorandStyle);
    }
    PelorandThemeContext::setApplicationTheme(theme);
    QApplication::setPalette(buildAppPalette(*theme));
    QApplication::setFont(theme->textTheme.font(TextRole::bodyMedium));
    app.setStyleSheet(buildAppStyleSheet(*theme));
}
