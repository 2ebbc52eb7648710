#include "utils/atomic_file.h"

#include <QSaveFile>

namespace atomic_file {

QString write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Never written in place: a failure half-way would leave a half-written file.
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a failed write is the save file's own error and commit() refuses to
    // put what was written so far in place (a buffered write failing only in the final flush
    // could still be committed).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0) {
            const QString error = file.errorString();
            file.cancelWriting();
            return error.isEmpty() ? QStringLiteral("write failed") : error;
        }
        written += step;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

} // namespace atomic_file
