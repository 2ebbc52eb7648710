#pragma once

#include "userdata/preferences_store.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Writes preference changes to an INI file on a thread of its own, so that no caller waits for
// the disk. Changes reach the file in the order they were queued; the ones queued while a write
// runs go to the file together in the next one. Keys are stored as given.
class SettingsFileWriter final {
public:
    explicit SettingsFileWriter(QString iniPath);
    // Writes what is still queued, then stops.
    ~SettingsFileWriter();

    SettingsFileWriter(const SettingsFileWriter&) = delete;
    SettingsFileWriter& operator=(const SettingsFileWriter&) = delete;

    void enqueue(QList<PreferenceWrite> writes);
    // Waits until everything queued so far is in the file; false when a write failed.
    bool flush();
    // Whether the last write to the file failed, or the file is known not to take writes.
    bool failed() const { return m_failed.load(); }
    // Writes to the file so far.
    int fileWrites() const { return m_fileWrites.load(); }

private:
    void run();

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QList<PreferenceWrite> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_fileWrites{0};
    std::thread m_thread;
};
