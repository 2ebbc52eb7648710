/*
 * Passes changes from callers to one worker thread. enqueue() appends to m_pending under m_mutex
 * and wakes run(), which takes the whole queue, writes it with the lock released and records the
 * outcome in m_failed. flush() sleeps on m_idle until the queue is empty and no batch is being
 * written.
 */
#include "userdata/settings_file_writer.h"

#include <QDebug>
#include <QSettings>

SettingsFileWriter::SettingsFileWriter(QString iniPath)
    : m_path(std::move(iniPath))
{
    m_failed = !QSettings(m_path, QSettings::IniFormat).isWritable();
    m_thread = std::thread([this] { run(); });
}

SettingsFileWriter::~SettingsFileWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SettingsFileWriter::enqueue(QList<PreferenceWrite> writes)
{
    if (writes.isEmpty()) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_pending.append(std::move(writes));
    }
    m_wake.notify_one();
}

bool SettingsFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending.isEmpty() && !m_busy; });
    return !m_failed.load();
}

void SettingsFileWriter::run()
{
    // Made on this thread, so that it is only ever used here.
    QSettings settings(m_path, QSettings::IniFormat);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.isEmpty(); });
        // With nothing queued, only m_stopping can have ended the wait. Changes still queued at
        // shutdown are written first, so the destructor's join() loses none.
        if (m_pending.isEmpty()) {
            return;
        }
        // Emptying the queue and setting m_busy under one lock keeps flush() from taking an empty
        // queue for a finished write.
        const QList<PreferenceWrite> batch = std::exchange(m_pending, {});
        m_busy = true;
        lock.unlock();

        for (const PreferenceWrite& change : batch) {
            if (change.value) {
                settings.setValue(change.key, *change.value);
            } else {
                settings.remove(change.key);
            }
        }
        settings.sync();
        const bool failed = settings.status() != QSettings::NoError;
        if (failed) {
            qWarning().noquote() << "Failed to write the preferences file:" << m_path;
        }
        m_failed = failed;
        ++m_fileWrites;

        lock.lock();
        m_busy = false;
        if (m_pending.isEmpty()) {
            m_idle.notify_all();
        }
    }
}
