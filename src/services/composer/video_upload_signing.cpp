/*
 * Builds the exact texts that the two servers sign over, and the encoded forms that travel in the
 * requests. For credentials, one sorted list of pairs feeds both the signature (raw values) and
 * the query (encoded values); for the object upload, the signed text repeats the request's header
 * values. The remaining functions check host name parts, encode object keys and derive a content
 * type from a file name. Nothing here keeps state.
 */
#include "services/composer/video_upload_signing.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QTimeZone>

namespace videoUploadSigning {

namespace {

// Compares ASCII ranges only, so the bytes of a multi-byte UTF-8 character match none of them and
// get escaped.
bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

QByteArray hmacSha1(const QString& key, const QString& text)
{
    // Qt takes the message first and the key second. The result is the raw 20-byte digest, which
    // the callers turn into Base64.
    return QMessageAuthenticationCode::hash(text.toUtf8(), key.toUtf8(), QCryptographicHash::Sha1);
}

} // namespace

QByteArray encodeQueryComponent(const QString& value)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QByteArray encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            encoded.append(c);
        } else if (c == ' ') {
            encoded.append('+');
        } else {
            // A plain char may be negative and would index outside hex. Byte 0xC3 gives 12 and 3,
            // so "%C3".
            const auto byte = static_cast<unsigned char>(c);
            encoded.append('%');
            encoded.append(hex[byte >> 4]);
            encoded.append(hex[byte & 0x0f]);
        }
    }
    return encoded;
}

QByteArray encodeQuery(const QList<QPair<QString, QString>>& pairs)
{
    QByteArray query;
    for (const auto& [name, value] : pairs) {
        if (!query.isEmpty()) {
            query.append('&');
        }
        query.append(encodeQueryComponent(name));
        query.append('=');
        query.append(encodeQueryComponent(value));
    }
    return query;
}

QList<QPair<QString, QString>> CredentialsParameters::pairs() const
{
    // Written out in sorted order by hand: a new parameter has to go in at its alphabetical place,
    // because the signature depends on the order.
    return {{QStringLiteral("action"), action},       {QStringLiteral("appId"), appId},
            {QStringLiteral("extension"), extension}, {QStringLiteral("fileHash"), fileHash},
            {QStringLiteral("module"), module},       {QStringLiteral("path"), path},
            {QStringLiteral("timestamp"), timestamp}};
}

QString credentialsStringToSign(const CredentialsParameters& parameters)
{
    QStringList parts;
    for (const auto& [name, value] : parameters.pairs()) {
        // Left unencoded: a "/" in path is signed as "/" although the query carries it as "%2F".
        parts.append(name + QLatin1Char('=') + value);
    }
    return parts.join(QLatin1Char('&'));
}

QString credentialsSignature(const QString& sk, const CredentialsParameters& parameters)
{
    QByteArray signature = hmacSha1(sk, credentialsStringToSign(parameters)).toBase64();
    signature.replace('+', '-').replace('/', '_');
    return QString::fromLatin1(signature);
}

QByteArray credentialsQuery(const QString& sk, const CredentialsParameters& parameters)
{
    // The signature covers only the seven parameters, so it is computed without itself and
    // appended last, outside the sorted order.
    auto pairs = parameters.pairs();
    pairs.append({QStringLiteral("hss_sign"), credentialsSignature(sk, parameters)});
    return encodeQuery(pairs);
}

QString httpDate(const QDateTime& time)
{
    // The C locale keeps day and month names English on every system, and the conversion to UTC
    // makes the fixed "GMT" true.
    return QLocale::c().toString(time.toTimeZone(QTimeZone::utc()),
                                 QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) +
           QStringLiteral(" GMT");
}

QString objectPutStringToSign(const QString& contentType, const QString& date, const QString& token,
                              const QString& bucket, const QString& objectKey)
{
    // The second line feed leaves the Content-MD5 line empty. The object key stands here
    // unencoded, while the URL carries it percent-encoded.
    return QStringLiteral("PUT\n\n") + contentType + QLatin1Char('\n') + date +
           QStringLiteral("\nx-oss-security-token:") + token + QStringLiteral("\n/") + bucket +
           QLatin1Char('/') + objectKey;
}

QString objectPutSignature(const QString& secretKey, const QString& stringToSign)
{
    return QString::fromLatin1(hmacSha1(secretKey, stringToSign).toBase64());
}

bool isDnsLabel(const QString& value)
{
    if (value.isEmpty() || value.size() > 63 || value.startsWith(QLatin1Char('-')) ||
        value.endsWith(QLatin1Char('-'))) {
        return false;
    }
    for (const QChar c : value) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             c == QLatin1Char('-');
        if (!allowed) {
            return false;
        }
    }
    return true;
}

bool isBareHostName(const QString& value)
{
    if (value.isEmpty() || value.size() > 253) {
        return false;
    }
    // Empty parts are kept by split, so "a..b" and "a.b." each yield an empty label and are
    // refused.
    const QStringList labels = value.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        if (!isDnsLabel(label)) {
            return false;
        }
    }
    return true;
}

QByteArray objectKeyPath(const QString& objectKey)
{
    QByteArray path;
    // Splitting first keeps the slashes as separators: "v/my clip.mp4" becomes "/v/my%20clip.mp4".
    for (const QString& segment : objectKey.split(QLatin1Char('/'))) {
        path.append('/');
        path.append(QUrl::toPercentEncoding(segment));
    }
    return path;
}

QString fileExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name ending in its dot, such as "clip.", counts as having no extension.
    if (dot < 0 || dot + 1 >= fileName.size()) {
        return QStringLiteral("mp4");
    }
    return fileName.mid(dot + 1).toLower();
}

QString contentTypeForExtension(const QString& extension)
{
    // The comparisons are case-sensitive and rely on the lower-casing in fileExtension().
    if (extension == QLatin1String("mov")) {
        return QStringLiteral("video/quicktime");
    }
    if (extension == QLatin1String("webm")) {
        return QStringLiteral("video/webm");
    }
    if (extension == QLatin1String("avi")) {
        return QStringLiteral("video/x-msvideo");
    }
    if (extension == QLatin1String("mkv")) {
        return QStringLiteral("video/x-matroska");
    }
    return QStringLiteral("video/mp4");
}

} // namespace videoUploadSigning
