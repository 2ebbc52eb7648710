#include "theme/app_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace appFonts {

QString textFamily()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString& candidate :
             {QStringLiteral("Noto Sans SC"), QStringLiteral("Noto Sans CJK SC")}) {
            if (installed.contains(candidate, Qt::CaseInsensitive)) {
                return candidate;
            }
        }
        return QFontInfo(QGuiApplication::font()).family();
    }();
    return family;
}

} // namespace appFonts
