#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

// The fixed forms of the video upload's requests: the query encoding and signature of the
// upload-signing service, the object storage's header signature (version 1) and the checks on
// the parts that addresses are built from.
namespace videoUploadSigning {

// A query component: letters, digits, "-", ".", "_" and "~" kept, a space as "+", every other
// byte of the UTF-8 form as "%" and two upper-case hexadecimal digits.
QByteArray encodeQueryComponent(const QString& value);
// name=value pairs, each encoded as above, joined by "&".
QByteArray encodeQuery(const QList<QPair<QString, QString>>& pairs);

// The credentials request's parameters besides the signature, in their order.
struct CredentialsParameters {
    QString action;
    QString appId;
    QString extension;
    QString fileHash;
    QString module;
    QString path;
    QString timestamp;

    // The pairs sorted by name (the order above), with the raw values.
    QList<QPair<QString, QString>> pairs() const;
};

// The signed text "action=..&appId=..&...&timestamp=..", with raw values.
QString credentialsStringToSign(const CredentialsParameters& parameters);
// HMAC-SHA1 of that text keyed with sk, standard Base64 with padding, "+" as "-" and "/" as "_".
QString credentialsSignature(const QString& sk, const CredentialsParameters& parameters);
// The whole query: the parameters in their order, then "hss_sign".
QByteArray credentialsQuery(const QString& sk, const CredentialsParameters& parameters);

// The object storage's date form: "Tue, 14 Nov 2023 22:13:20 GMT".
QString httpDate(const QDateTime& time);
// "PUT\n\n<type>\n<date>\nx-oss-security-token:<token>\n/<bucket>/<key>".
QString objectPutStringToSign(const QString& contentType, const QString& date, const QString& token,
                              const QString& bucket, const QString& objectKey);
// Standard Base64 of the HMAC-SHA1 of the text keyed with the secret.
QString objectPutSignature(const QString& secretKey, const QString& stringToSign);

// One DNS label: letters, digits and hyphens, 1 to 63 of them, not starting or ending with a
// hyphen.
bool isDnsLabel(const QString& value);
// Dot-separated DNS labels, nothing else (no port, path or user).
bool isBareHostName(const QString& value);
// The object key as a URL path: "/" and each segment percent-encoded on its own.
QByteArray objectKeyPath(const QString& objectKey);

// The extension of a file name: what follows its last ".", lower-cased; "mp4" without one.
QString fileExtension(const QString& fileName);
// mov, webm, avi and mkv by their types; anything else "video/mp4".
QString contentTypeForExtension(const QString& extension);

} // namespace videoUploadSigning
