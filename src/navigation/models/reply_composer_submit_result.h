#pragma once

#include <QMetaType>

// Returned by the reply composer after one reply was published; only its presence counts.
struct ReplyComposerSubmitResult {
    friend bool operator==(ReplyComposerSubmitResult, ReplyComposerSubmitResult) { return true; }
};

Q_DECLARE_METATYPE(ReplyComposerSubmitResult)
