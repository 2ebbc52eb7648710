#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

using FakeHttpHeader = QPair<QByteArray, QByteArray>;

// One request as the fake forum received it.
struct FakeHttpRequest {
    QByteArray method;
    QByteArray target;  // request target exactly as sent
    QByteArray version; // "HTTP/1.1"
    bool absoluteForm = false;
    QString host; // lower case, without port
    QString path; // decoded
    QByteArray rawQuery;
    QUrl url;
    QList<FakeHttpHeader> headers; // original order and case
    QByteArray body;
    QStringList captures; // groups of the regex route that matched
    quint64 connectionId = 0;
    QDateTime receivedAt;

    bool hasHeader(QByteArrayView name) const;
    // First value of the header, case-insensitive name.
    QByteArray header(QByteArrayView name) const;
    QList<QByteArray> headerValues(QByteArrayView name) const;

    QUrlQuery query() const;
    // Form-style decoding: '+' is a space.
    QString queryValue(const QString& key) const;
    QString formValue(const QString& key) const;
    QByteArray cookie(QByteArrayView name) const;
    nlohmann::json jsonBody() const;
};
