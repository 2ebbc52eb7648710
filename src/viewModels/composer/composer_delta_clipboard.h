#pragma once

#include "models/composer/quill_delta.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The composer's own clipboard form: the canonical delta of the copied range with a format
// version, and the instance ids of its embeds so that a cut and paste keeps them. Payloads come
// from other programs too, so reading is bounded in size, nesting depth and operation count;
// anything else is no payload.
namespace composer_delta_clipboard {

inline const QString kMimeType = QStringLiteral("application/x-pelorand-delta+json");
inline constexpr int kFormatVersion = 1;
inline constexpr qsizetype kMaxPayloadBytes = 4 * 1024 * 1024;
inline constexpr qsizetype kMaxOperations = 20'000;
// Lists and maps inside the payload itself; an embed value is a JSON text and adds none.
inline constexpr int kMaxDepth = 32;
// Plain text longer than this is cut before it is pasted.
inline constexpr qsizetype kMaxPlainTextLength = 1'000'000;

struct Payload {
    QuillDelta delta;
    // One per embed of the delta in order; 0 where none was given.
    std::vector<quint64> instanceIds;
};

QByteArray encode(const QuillDelta& delta, const std::vector<quint64>& instanceIds);
std::optional<Payload> decode(QByteArrayView bytes);

// Whether lists and maps nest deeper than maxDepth, read in one pass without parsing.
bool nestsDeeperThan(QByteArrayView bytes, int maxDepth);

} // namespace composer_delta_clipboard
