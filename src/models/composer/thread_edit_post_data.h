#pragma once

#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

// A thread as its edit page gives it, read for the restore into the composer.
struct ThreadEditPostData {
    QString tid;
    QString title;
    // The thread body, used when htmlV3 is blank.
    QString content;
    // The post HTML of the thread.
    QString htmlV3;
    // The JSON v3 document; an empty object when the page has none.
    Json jsonV3 = Json::object();
    // The app's JSON form; none when missing or empty.
    std::optional<Json> appJsonV3;
    qint64 topicId = 788;
    // The tag objects, each copied.
    QList<Json> tagList;
    qint64 zoneId = 0;
    QString visibleRange;

    friend bool operator==(const ThreadEditPostData&, const ThreadEditPostData&) = default;
};
