#pragma once

#include <QByteArray>
#include <QString>

// The one way the program replaces a file it writes whole.
namespace atomic_file {

// Replaces the file at `path` with `bytes`, whole or not at all: they go to a new file beside
// it without a write buffer, so a failed write is seen where it happens, and that file takes
// the path's place only when every byte went out. The folder must exist. Answers an empty text
// when the file holds `bytes`, else what went wrong; then the file that was there is left as
// it was and nothing new stays behind.
QString write(const QString& path, const QByteArray& bytes);

} // namespace atomic_file
