#pragma once

#include <QByteArray>
#include <QString>

class FakeForumServer;

// Media files to save, on one host: images and videos by name, with and without a usable
// content type, GIF animations, names Windows refuses or that would run as programs, and
// answers that fail (404, a stall after the head, a body cut short).
namespace fakeMediaDownloads {

// The path of the answer whose head comes and whose body never does.
inline const QString stalledPath = QStringLiteral("/stall.mp4");

void registerRoutes(FakeForumServer& server, const QString& host);

// The body served for that (decoded) path.
QByteArray bodyFor(const QString& path);

} // namespace fakeMediaDownloads
