/*
 * Looks up headers, parameters, cookies and JSON in a request that is already parsed. Nothing is
 * cached: each call searches the stored bytes again, and the single-value lookups return the first
 * match.
 */
#include "fake_http_request.h"

namespace {

// Plus signs go first, so an escaped one survives: "a+b%2Bc" becomes "a b+c".
QString formDecode(QByteArrayView encoded)
{
    QByteArray bytes = encoded.toByteArray();
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// A key without "=" gives a null string, just like a key that is absent.
QString formLookup(QByteArrayView data, const QString& key)
{
    for (QByteArrayView pair : QByteArray(data.toByteArray()).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArrayView name = eq < 0 ? pair : pair.first(eq);
        if (formDecode(name) == key) {
            return eq < 0 ? QString() : formDecode(pair.sliced(eq + 1));
        }
    }
    return {};
}

} // namespace

bool FakeHttpRequest::hasHeader(QByteArrayView name) const
{
    for (const FakeHttpHeader& header : headers) {
        if (QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QByteArray FakeHttpRequest::header(QByteArrayView name) const
{
    for (const FakeHttpHeader& header : headers) {
        if (QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0) {
            return header.second;
        }
    }
    return {};
}

QList<QByteArray> FakeHttpRequest::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const FakeHttpHeader& header : headers) {
        if (QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0) {
            values.append(header.second);
        }
    }
    return values;
}

// Unlike queryValue(), QUrlQuery leaves a plus sign as it is.
QUrlQuery FakeHttpRequest::query() const
{
    return QUrlQuery(QString::fromUtf8(rawQuery));
}

QString FakeHttpRequest::queryValue(const QString& key) const
{
    return formLookup(rawQuery, key);
}

QString FakeHttpRequest::formValue(const QString& key) const
{
    return formLookup(body, key);
}

QByteArray FakeHttpRequest::cookie(QByteArrayView name) const
{
    for (const QByteArray& line : headerValues("Cookie")) {
        for (const QByteArray& part : line.split(';')) {
            const QByteArray item = part.trimmed();
            const qsizetype eq = item.indexOf('=');
            // Cookie names are case-sensitive. Only the first "=" separates, so "b=x=y" gives
            // "x=y" for b.
            if (eq > 0 && QByteArrayView(item).first(eq) == name) {
                return item.mid(eq + 1);
            }
        }
    }
    return {};
}

nlohmann::json FakeHttpRequest::jsonBody() const
{
    // With exceptions off, an empty or malformed body yields a discarded value; test it with
    // is_discarded().
    return nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
}
