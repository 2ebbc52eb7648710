#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

class FakeForumServer;

// A real short H.264/AAC clip (4 s, 320x240, 4:3) for media engines, served as "video/mp4"
// with byte ranges as media players ask for them.
namespace fakeVideos {

inline const QString clipPath = QStringLiteral("/video/clip.mp4");
// The same clip under a name without an extension, as forum video addresses often are.
inline const QString clipNoExtensionPath = QStringLiteral("/video/clip");
// The clip's poster: one of its frames as a JPEG.
inline const QString posterPath = QStringLiteral("/video/clip-cover.jpg");
// Answers 404.
inline const QString missingPath = QStringLiteral("/video/missing.mp4");
inline constexpr double clipAspectRatio = 4.0 / 3.0;
inline constexpr qint64 clipDurationMs = 4000;

QByteArray clipBytes();

// The first and last byte of a "Range" header value for a body of this size: a single range
// "bytes=a-b", "bytes=a-" or the suffix "bytes=-n". None when it cannot be served (absent,
// several ranges, malformed or past the end).
std::optional<std::pair<qint64, qint64>> parseRange(const QByteArray& value, qint64 size);

// An empty host serves on every host (and for requests sent straight to the server).
void registerRoutes(FakeForumServer& server, const QString& host);

} // namespace fakeVideos
