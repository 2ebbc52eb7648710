/*
 * Decides, without touching network or disk, which address to request for a saved image or video
 * and what to call the file. resolveDownloadUri() comes first and changes only image addresses
 * with a GIF ending in the path. Once the answer's content type is known,
 * resolveOriginalFileName(), resolveFileExtension() and sanitizeFileName() build on each other in
 * that order, and uniqueFileCandidate() varies the result when a name is taken. One constant table
 * serves both as the map from content type to extension and as the list of allowed extensions.
 */
#include "services/media/media_save_rules.h"

#include "utils/text_rules.h"

#include <QSet>
#include <QStringList>
#include <QUrlQuery>

#include <array>
#include <utility>

namespace mediaSaveService {

namespace {

struct MimeExtension {
    QLatin1StringView mimeType;
    QLatin1StringView extension;
};

// Read in both directions, so a new row also allows that extension in file names. MIME types must
// stay lower case, because fileExtensionForMimeType() lowers its input and then compares exactly;
// extensions include their dot.
constexpr std::array mimeExtensions{
    MimeExtension{QLatin1StringView("image/jpeg"), QLatin1StringView(".jpg")},
    MimeExtension{QLatin1StringView("image/png"), QLatin1StringView(".png")},
    MimeExtension{QLatin1StringView("image/webp"), QLatin1StringView(".webp")},
    MimeExtension{QLatin1StringView("image/gif"), QLatin1StringView(".gif")},
    MimeExtension{QLatin1StringView("image/bmp"), QLatin1StringView(".bmp")},
    MimeExtension{QLatin1StringView("image/heic"), QLatin1StringView(".heic")},
    MimeExtension{QLatin1StringView("video/mp4"), QLatin1StringView(".mp4")},
    MimeExtension{QLatin1StringView("video/quicktime"), QLatin1StringView(".mov")},
    MimeExtension{QLatin1StringView("video/webm"), QLatin1StringView(".webm")},
    MimeExtension{QLatin1StringView("video/x-msvideo"), QLatin1StringView(".avi")},
    MimeExtension{QLatin1StringView("video/x-matroska"), QLatin1StringView(".mkv")},
    MimeExtension{QLatin1StringView("application/vnd.apple.mpegurl"), QLatin1StringView(".m3u8")},
};

// ".jpeg" is the other common spelling of a JPEG file.
constexpr QLatin1StringView jpegSpelling(".jpeg");

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// The second argument must be a small ASCII letter: the capital is found by subtracting 32, so 'g'
// (0x67) also matches 'G' (0x47).
bool isAsciiNoCase(QChar c, char16_t lower)
{
    return c.unicode() == lower || c.unicode() == lower - (u'a' - u'A');
}

bool isRefusedFileNameCharacter(QChar c)
{
    return c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c);
}

QString encodeQueryComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

std::optional<QString> extractExtension(const QString& name)
{
    if (name.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers no dot (-1), a leading dot (".gif") and a trailing one ("photo."). "a.tar.gz" passes
    // and yields ".gz".
    if (dot <= 0 || dot == name.size() - 1) {
        return std::nullopt;
    }
    return name.mid(dot);
}

bool isAllowedMediaExtension(const QString& extension)
{
    if (extension.compare(jpegSpelling, Qt::CaseInsensitive) == 0) {
        return true;
    }
    for (const MimeExtension& entry : mimeExtensions) {
        if (extension.compare(entry.extension, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<QString> fileExtensionForMimeType(const QString& contentType)
{
    // "Image/JPEG; q=1" is reduced to "image/jpeg" and gives ".jpg"; an empty content type matches
    // no row.
    const QString mimeType = text::trimmed(contentType.section(u';', 0, 0)).toLower();
    for (const MimeExtension& entry : mimeExtensions) {
        if (mimeType == entry.mimeType) {
            return QString(entry.extension);
        }
    }
    return std::nullopt;
}

std::optional<QString> resolveOriginalFileName(const QUrl& address)
{
    // The path is split while still encoded, so an escaped slash does not cut the name:
    // "/x/a%2Fb.jpg" gives "a/b.jpg", whose slash sanitizeFileName() later turns into "_".
    const QByteArray path = address.path(QUrl::FullyEncoded).toLatin1();
    const QByteArray segment = path.mid(path.lastIndexOf('/') + 1);
    const QString name = text::trimmed(QUrl::fromPercentEncoding(segment));
    if (name.isEmpty() || !extractExtension(name)) {
        return std::nullopt;
    }
    return name;
}

QString resolveFileExtension(const QString& contentType, const std::optional<QString>& name,
                             SavedMediaType type)
{
    // A name such as "view.php" has an extension, but not an allowed one, so with "image/png" the
    // answer is ".png".
    if (name) {
        if (const std::optional<QString> own = extractExtension(*name);
            own && isAllowedMediaExtension(*own)) {
            return *own;
        }
    }
    if (const std::optional<QString> fromType = fileExtensionForMimeType(contentType)) {
        return *fromType;
    }
    return type == SavedMediaType::video ? QStringLiteral(".mp4") : QStringLiteral(".jpg");
}

bool isWindowsDeviceName(const QString& stem)
{
    QString name = stem;
    while (name.endsWith(u' ')) {
        name.chop(1);
    }
    name = name.toUpper();
    static const QSet<QString> fixed{QStringLiteral("CON"), QStringLiteral("PRN"),
                                     QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (fixed.contains(name)) {
        return true;
    }
    // Requiring exactly four characters keeps "COM" and "COM10" ordinary names and makes at(3)
    // valid below.
    if (name.size() != 4 || !(name.startsWith(u"COM") || name.startsWith(u"LPT"))) {
        return false;
    }
    // COM1 to COM9 and LPT1 to LPT9, also with the superscript digits Windows reserves too.
    const char16_t digit = name.at(3).unicode();
    return (digit >= u'1' && digit <= u'9') || digit == u'¹' || digit == u'²' || digit == u'³';
}

QString sanitizeFileName(const QString& name, const QString& extension, qint64 nowMs)
{
    QString result = text::trimmed(name);
    for (QChar& c : result) {
        if (isRefusedFileNameCharacter(c)) {
            c = u'_';
        }
    }
    // Checked before the trailing dots are replaced; otherwise ".." would become "__" and miss the
    // fallback to the time.
    if (result.isEmpty() || result == u"." || result == u"..") {
        return QString::number(nowMs) + extension;
    }
    // Windows drops trailing dots and spaces, which would change the name that is written.
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result.at(i) != u'.' && result.at(i) != u' ') {
            break;
        }
        result[i] = u'_';
    }
    const qsizetype firstDot = result.indexOf(u'.');
    // Windows reserves a device name whatever follows its first dot, so only the part before that
    // dot is tested: "con.tar.jpg" becomes "_.tar.jpg".
    if (isWindowsDeviceName(firstDot < 0 ? result : result.left(firstDot))) {
        result = u'_' + (firstDot < 0 ? QString() : result.mid(firstDot));
    }
    // Runs last, since the steps above can alter the extension: "a.jpg." has become "a.jpg_",
    // whose ".jpg_" is not allowed and is replaced, giving "a.jpg" when the extension passed in is
    // ".jpg".
    const std::optional<QString> own = extractExtension(result);
    if (!own) {
        return result + extension;
    }
    if (!isAllowedMediaExtension(*own)) {
        return result.left(result.size() - own->size()) + extension;
    }
    return result;
}

QString uniqueFileCandidate(const QString& name, int attempt)
{
    if (attempt <= 0) {
        return name;
    }
    // Without an extension the number goes at the end; "a.jpg" at attempt 2 gives "a_2.jpg".
    const QString extension = extractExtension(name).value_or(QString());
    const QString stem = name.left(name.size() - extension.size());
    return stem + u'_' + QString::number(attempt) + extension;
}

std::optional<qsizetype> gifExtensionEndIndex(const QString& text)
{
    const qsizetype size = text.size();
    // Goes on after a rejected match, so "/a.gifv/b.gif" skips the first and answers 13, the index
    // just past the second. The bound keeps at(i + 3) inside the text.
    for (qsizetype i = 0; i + 4 <= size; ++i) {
        if (text.at(i) != u'.' || !isAsciiNoCase(text.at(i + 1), u'g') ||
            !isAsciiNoCase(text.at(i + 2), u'i') || !isAsciiNoCase(text.at(i + 3), u'f')) {
            continue;
        }
        const qsizetype end = i + 4;
        if (end == size || !isAsciiLetterOrDigit(text.at(end))) {
            return end;
        }
    }
    return std::nullopt;
}

bool looksLikeGifImage(const QUrl& address)
{
    return gifExtensionEndIndex(address.path(QUrl::FullyDecoded)).has_value();
}

bool isGifImageUri(const QUrl& address)
{
    const QString path = address.path(QUrl::FullyDecoded);
    const std::optional<qsizetype> end = gifExtensionEndIndex(path);
    return end && *end == path.size();
}

QUrl resolveDownloadUri(const QUrl& address, SavedMediaType type)
{
    if (type == SavedMediaType::video || !looksLikeGifImage(address)) {
        return address;
    }
    // The stricter cut is tried first. The query filter is the fallback for when the cut address
    // could not be rebuilt as a valid one; both keep scheme and authority.
    if (std::optional<QUrl> stripped = stripGifLinkDecorations(address)) {
        return *stripped;
    }
    if (std::optional<QUrl> stripped = stripGifPreviewTransformQuery(address)) {
        return *stripped;
    }
    return address;
}

std::optional<QUrl> stripGifLinkDecorations(const QUrl& address)
{
    const QString path = address.path(QUrl::FullyDecoded);
    const std::optional<qsizetype> end = gifExtensionEndIndex(path);
    if (!end) {
        return std::nullopt;
    }
    const QString cut = path.left(*end);
    // Nothing to cut means an empty answer, which tells the caller apart from a changed address.
    if (cut == path && !address.hasQuery() && !address.hasFragment()) {
        return std::nullopt;
    }
    return rebuildUriWithoutQueryOrFragment(address, cut);
}

std::optional<QUrl> stripGifPreviewTransformQuery(const QUrl& address)
{
    if (address.query().isEmpty()) {
        return std::nullopt;
    }
    const QList<std::pair<QString, QString>> items =
        QUrlQuery(address).queryItems(QUrl::FullyDecoded);
    // Names are collected first and filtered afterwards, so one marked value drops every parameter
    // of that name: "x=1&x=format,webp&id=7" keeps only "id=7".
    QSet<QString> dropped;
    for (const auto& [name, value] : items) {
        if (text::trimmed(name).toLower() == u"x-oss-process" ||
            containsWebpTransformMarker(name) || containsWebpTransformMarker(value)) {
            dropped.insert(name);
        }
    }
    if (dropped.isEmpty()) {
        return std::nullopt;
    }
    QStringList kept;
    for (const auto& [name, value] : items) {
        if (!dropped.contains(name)) {
            // The items were decoded, so they are encoded again; a raw "&" or "=" inside a value
            // would otherwise split it into new parameters.
            kept.append(encodeQueryComponent(name) + u'=' + encodeQueryComponent(value));
        }
    }
    if (kept.isEmpty()) {
        return rebuildUriWithoutQueryOrFragment(address, address.path(QUrl::FullyDecoded));
    }
    // Starting from a copy keeps the path and fragment, unlike the rebuild above, which drops the
    // fragment.
    QUrl result = address;
    result.setQuery(kept.join(u'&'), QUrl::StrictMode);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return result;
}

bool containsWebpTransformMarker(const QString& text)
{
    // Processing chains match anywhere, as in "image/resize,w_200/format,webp", while the two tool
    // prefixes count only at the start and need no mention of webp.
    const QString value = text::trimmed(text).toLower();
    return value.contains(u"format,webp") || value.contains(u"format/webp") ||
           value.contains(u"format=webp") || value.contains(u"image/format,webp") ||
           value.contains(u"image/format/webp") || value.startsWith(u"imagemogr2/") ||
           value.startsWith(u"imageview2/");
}

std::optional<QUrl> rebuildUriWithoutQueryOrFragment(const QUrl& address,
                                                     const QString& decodedPath)
{
    const QString authority = address.authority(QUrl::FullyEncoded);
    const QByteArray scheme = address.scheme().toLatin1();
    const QByteArray prefix = authority.isEmpty()
                                  ? QByteArray(scheme + ':')
                                  : QByteArray(scheme + "://" + authority.toLatin1());
    // The excluded characters may stand unescaped in a path. "?", "#" and "%" are not among them
    // and become "%3F", "%23" and "%25", so a decoded path cannot open a query or fragment.
    const QByteArray path = QUrl::toPercentEncoding(decodedPath, "/!$&'()*+,;=:@");
    const QUrl result = QUrl::fromEncoded(prefix + path, QUrl::StrictMode);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return result;
}

} // namespace mediaSaveService
