/*
 * Implements the secure store over a map, with switches that make reads, writes or removals throw
 * before the map is touched. The value, setValue and keys methods bypass those switches, so
 * contents can be prepared or inspected even while operations fail.
 */
#pragma once

#include "platform/secure_store.h"

#include <QMap>

// Keeps secrets in memory only; tests use it and can make each operation fail.
class InMemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Thrown inside a coroutine, so the caller meets the exception when it awaits the task,
        // not at the call.
        if (m_failReads) {
            throw SecureStoreException(QStringLiteral("The secure store cannot be read."));
        }
        const auto found = m_values.constFind(key);
        // A stored empty text is still a value; only an absent key gives none.
        co_return found == m_values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

    QCoro::Task<> write(QString key, QString value) override
    {
        if (m_failWrites) {
            throw SecureStoreException(QStringLiteral("The secure store cannot be written."));
        }
        m_values.insert(key, value);
        // Makes this body a coroutine, which it needs to be to return a task without awaiting
        // anything.
        co_return;
    }

    QCoro::Task<> remove(QString key) override
    {
        if (m_failDeletes) {
            throw SecureStoreException(QStringLiteral("The secure store cannot delete."));
        }
        // An absent key is no error.
        m_values.remove(key);
        co_return;
    }

    std::optional<QString> value(const QString& key) const
    {
        const auto found = m_values.constFind(key);
        return found == m_values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    void setValue(const QString& key, const QString& value) { m_values.insert(key, value); }
    QStringList keys() const { return m_values.keys(); }

    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }
    void setFailDeletes(bool fail) { m_failDeletes = fail; }
    // Plays a store that lost its keychain and keeps values for this run only.
    void setMemoryOnly(bool memoryOnly) { m_memoryOnly = memoryOnly; }
    // Only reports the flag; no operation here behaves differently because of it.
    bool isMemoryOnly() const override { return m_memoryOnly; }

private:
    QMap<QString, QString> m_values;
    bool m_failReads = false;
    bool m_failWrites = false;
    bool m_failDeletes = false;
    bool m_memoryOnly = false;
};
