/*
 * Answers dark only when Qt 6.5 or later reports a dark scheme to a running application; an
 * unknown scheme counts as light.
 */
#include "theme/system_brightness.h"

#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QGuiApplication>
#include <QStyleHints>
#endif

Brightness systemBrightness()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (QGuiApplication::instance() &&
        QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark) {
        return Brightness::dark;
    }
#endif
    return Brightness::light;
}
