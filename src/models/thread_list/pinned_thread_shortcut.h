#pragma once

#include "utils/json.h"

#include <QString>

// The one thread the reader keeps as a shortcut.
struct PinnedThreadShortcut {
    QString tid;
    QString title;

    // Trimmed texts; a blank title becomes "帖子 " followed by the tid.
    static PinnedThreadShortcut fromJson(const Json& value);
    Json toJson() const;

    static QString fallbackTitle(const QString& tid);

    friend bool operator==(const PinnedThreadShortcut&, const PinnedThreadShortcut&) = default;
};
