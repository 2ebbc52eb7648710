#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkDiskCache;

// Encoded picture bytes by address, kept on disk in a QNetworkDiskCache that drops the least
// recently used files beyond its size. Meant for worker threads: any thread may call it, one
// call runs at a time, and the folder is first touched by the first call.
class ImageDiskCache {
public:
    // Further bounds beside the size; 0 means none.
    struct Limits {
        // Entries kept; the least recently written go first.
        int maxObjects = 0;
        // An entry older than this reads as absent and is dropped.
        qint64 maxAgeSeconds = 0;
    };

    ImageDiskCache(QString directory, qint64 maxBytes);
    ImageDiskCache(QString directory, qint64 maxBytes, Limits limits);
    ~ImageDiskCache();

    ImageDiskCache(const ImageDiskCache&) = delete;
    ImageDiskCache& operator=(const ImageDiskCache&) = delete;

    // The stored bytes, unless there are none or more than maxBytes.
    std::optional<QByteArray> read(const QUrl& url, qint64 maxBytes);
    void write(const QUrl& url, const QByteArray& bytes, const QByteArray& contentType);
    void remove(const QUrl& url);
    // Drops every entry.
    void clear();
    // Entries on disk now.
    int objectCount();

private:
    QNetworkDiskCache& cache();
    // The stored entry files, oldest first.
    QStringList entryFiles() const;
    void dropOldestBeyondLimit();

    QMutex m_mutex;
    const QString m_directory;
    const qint64 m_maxBytes;
    const Limits m_limits;
    std::unique_ptr<QNetworkDiskCache> m_cache;
    // Entries on disk as last counted plus those written since (-1: not counted yet), so the
    // folder is walked only when the limit may have been passed, not on every write.
    qsizetype m_entryCount = -1;
};
