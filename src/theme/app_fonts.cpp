/*
 * Loads the text fonts the program carries and answers the family names to draw with. Registration
 * asks the font database which styles the system has, picks the files for the missing ones and
 * adds each from its resource. One static state links this to the text family lookup, whose cached
 * answer is cleared on registration so that newly added families are considered. That state has no
 * lock, so calls belong on one thread.
 */
#include "theme/app_fonts.h"

#include <QDebug>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QResource>

namespace appFonts {

namespace {

const QString kIconFamily = QStringLiteral("Material Design Icons");

struct FontState {
    bool registered = false;
    QString textFamily;
};

FontState& state()
{
    static FontState s;
    return s;
}

// The carried files are stored uncompressed, so the font database reads them in place.
int addFromResource(const QString& path)
{
    const QResource resource(path);
    // fromRawData neither copies nor owns the bytes, so the resource must stay available for as
    // long as the font is in use; compressed data is unpacked into an array of its own.
    const QByteArray data =
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                      qsizetype(resource.size()))
            : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(data);
}

const QString kCarriedTextFamily = QStringLiteral("Noto Sans CJK SC");

struct CarriedFile {
    const char* name;
    const char* style;
};

constexpr CarriedFile kCarriedFiles[] = {
    {"NotoSansCJK-Regular.ttc", "Regular"},
    {"NotoSansCJK-Bold.ttc", "Bold"},
};

} // namespace

QStringList carriedFilesNeeded(const QStringList& installedStyles)
{
    QStringList files;
    for (const CarriedFile& file : kCarriedFiles) {
        // With only "Regular" installed the answer is the Bold file alone; with an empty list it
        // is both files.
        if (!installedStyles.contains(QLatin1String(file.style), Qt::CaseInsensitive)) {
            files.append(QLatin1String(file.name));
        }
    }
    return files;
}

QStringList registerCarriedFonts()
{
    FontState& s = state();
    if (s.registered) {
        return {};
    }
    // Set before loading, so a file that fails is not tried again by a later call.
    s.registered = true;
    QStringList added;
    // The icon font is drawn from its resource directly (appIcons), not through the database.
    for (const QString& name : carriedFilesNeeded(QFontDatabase::styles(kCarriedTextFamily))) {
        const QString path = QString::fromLatin1(carriedFontFolder) + QLatin1Char('/') + name;
        if (!QResource(path).isValid()) {
            continue;
        }
        const int id = addFromResource(path);
        if (id < 0) {
            qWarning().noquote() << "Failed to load the font" << name;
            continue;
        }
        // A collection can hold several families and both files can name the same ones, hence
        // removeDuplicates below.
        added.append(QFontDatabase::applicationFontFamilies(id));
    }
    s.textFamily.clear();
    added.removeDuplicates();
    return added;
}

QString textFamily()
{
    FontState& s = state();
    if (s.textFamily.isEmpty()) {
        const QStringList installed = QFontDatabase::families();
        for (const QString& candidate :
             {QStringLiteral("Noto Sans SC"), QStringLiteral("Noto Sans CJK SC")}) {
            if (installed.contains(candidate, Qt::CaseInsensitive)) {
                s.textFamily = candidate;
                break;
            }
        }
        if (s.textFamily.isEmpty()) {
            s.textFamily = QFontInfo(QGuiApplication::font()).family();
        }
    }
    return s.textFamily;
}

QString iconFamily()
{
    return kIconFamily;
}

} // namespace appFonts
