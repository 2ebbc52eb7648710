#pragma once

#include <QMetaType>

// Returned by the thread composer after an edit of a thread was saved; only its presence counts.
struct ThreadEditSavedResult {
    friend bool operator==(ThreadEditSavedResult, ThreadEditSavedResult) { return true; }
};

Q_DECLARE_METATYPE(ThreadEditSavedResult)
