/*
 * Maps the raw client text to one of four values and back to a printable name.
 */
#include "models/thread/post_client.h"

#include "models/model_parsing.h"

PostClient PostClient::fromRaw(const Json& value)
{
    // Upper-casing makes the match case-insensitive: "iPhone" matches, while "pc " with its
    // trailing space gives unknown.
    const QString raw = model_parsing::parseString(value).toUpper();
    if (raw == QLatin1String("ANDROID")) {
        return android;
    }
    if (raw == QLatin1String("IPHONE")) {
        return iphone;
    }
    if (raw == QLatin1String("PC")) {
        return pc;
    }
    return unknown;
}

QString PostClient::toString() const
{
    switch (m_value) {
    case android:
        return QStringLiteral("PostClient.android");
    case iphone:
        return QStringLiteral("PostClient.iphone");
    case pc:
        return QStringLiteral("PostClient.pc");
    case unknown:
        return QStringLiteral("PostClient.unknown");
    }
    // Reached only when m_value holds none of the enumerators.
    return QString();
}
