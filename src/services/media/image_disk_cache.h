#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkDiskCache;

// Encoded picture bytes by address, kept on disk in a QNetworkDiskCache that drops the least
// recently used files beyond its size. Meant for worker threads: any thread may call it, one
// call runs at a time, and the folder is first touched by the first call.
class ImageDiskCache {
public:
    ImageDiskCache(QString directory, qint64 maxBytes);
    ~ImageDiskCache();

    ImageDiskCache(const ImageDiskCache&) = delete;
    ImageDiskCache& operator=(const ImageDiskCache&) = delete;

    // The stored bytes, unless there are none or more than maxBytes.
    std::optional<QByteArray> read(const QUrl& url, qint64 maxBytes);
    void write(const QUrl& url, const QByteArray& bytes, const QByteArray& contentType);
    void remove(const QUrl& url);

private:
    QNetworkDiskCache& cache();

    QMutex m_mutex;
    const QString m_directory;
    const qint64 m_maxBytes;
    std::unique_ptr<QNetworkDiskCache> m_cache;
};
