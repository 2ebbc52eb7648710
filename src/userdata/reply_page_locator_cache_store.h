#pragma once

#include "models/thread/reply_page_locator_cache_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class PreferencesStore;

// Keeps the reply page locator's answers as one JSON text in the preferences store.
class ReplyPageLocatorCacheStore {
public:
    static inline const QString preferenceKey = QStringLiteral("reply_page_locator.cache.v1");
    static constexpr int formatVersion = 1;

    explicit ReplyPageLocatorCacheStore(PreferencesStore& preferences);
    virtual ~ReplyPageLocatorCacheStore() = default;

    // The valid stored entries in stored order; a missing or unreadable value gives none.
    QList<ReplyPageLocatorCacheEntry> load() const;
    // Encodes on a worker thread, then writes; throws std::runtime_error when the preferences
    // store refuses the write. Virtual so that tests can hold a save in flight.
    virtual QCoro::Task<> save(QList<ReplyPageLocatorCacheEntry> entries);
    // Throws std::runtime_error when the key cannot be removed.
    void clear();

    static QByteArray encode(const QList<ReplyPageLocatorCacheEntry>& entries);
    static QList<ReplyPageLocatorCacheEntry> decode(const QString& text);

private:
    PreferencesStore& m_preferences;
};
