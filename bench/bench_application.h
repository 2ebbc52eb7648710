/*
 * Leaves an existing application as it is, or creates one, on the offscreen platform unless the
 * environment names another, and gives it the light theme.
 */
#pragma once

#include "theme/app_theme.h"
#include "theme/theme_applier.h"

#include <QApplication>

#include <memory>

// The widgets need an application; it lives until the process ends.
inline void ensureBenchApplication()
{
    if (QApplication::instance()) {
        return;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication keeps references to argc and argv, so both must outlive it.
    static int argc = 1;
    static char name[] = "pelorand_bench";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    applyAppTheme(
        *app, std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput(), Brightness::light)));
}
