/*
 * Sets up the carried fonts, the default locale and Qt's own Chinese texts, once per process.
 */
#include "app/ui_binding.h"

#include "theme/app_fonts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// For each catalogue the folders are tried in order and the first that loads wins: qtbase_zh_CN is
// looked for in the bundled resources, then in Qt's own folder. A missing catalogue only logs a
// warning.
void installQtTranslations()
{
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        bool loaded = false;
        for (const QString& folder : qtTranslationFolders()) {
            if (translator->load(catalogue + QStringLiteral("_zh_CN"), folder)) {
                loaded = true;
                break;
            }
        }
        if (loaded) {
            QCoreApplication::installTranslator(translator);
        } else {
            qWarning().noquote() << "Failed to load Qt's Chinese texts:" << catalogue;
            delete translator;
        }
    }
}

} // namespace

QStringList qtTranslationFolders()
{
    return {QStringLiteral(":/bundle/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

void initializeUiBinding()
{
    // Later calls return early, so translators are not installed twice.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    appFonts::registerCarriedFonts();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
    installQtTranslations();
}
