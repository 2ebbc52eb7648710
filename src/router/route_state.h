#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// What a page builder knows about the location it is built for.
struct RouteState {
    // The whole location: path and query, as navigated to.
    QString location;
    // The part of the path that this route and its parents matched.
    QString matchedLocation;
    // The route's name and its full pattern, for example "/thread/:tid/reply/:pid".
    QString name;
    QString fullPath;
    // Decoded values of every parameter of the matched path.
    QHash<QString, QString> pathParameters;
    // Decoded query items in their order.
    QList<QPair<QString, QString>> queryItems;
    QVariant extra;
    // The router's own text when the location could not be opened.
    QString error;

    std::optional<QString> pathParameter(const QString& name) const;
    // The first value given for the key, or none.
    std::optional<QString> queryParameter(const QString& key) const;
    QUrl uri() const { return QUrl(location); }
};
