#pragma once

#include "platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The stored form of the login cookies under one key of the secure store.
class SecureAuthCookiePersistence {
public:
    static inline const QString storageKey = QStringLiteral("auth_cookies");

    explicit SecureAuthCookiePersistence(std::shared_ptr<SecureStore> store);

    QCoro::Task<std::optional<QString>> read();
    QCoro::Task<> write(QString value);
    QCoro::Task<> remove();
    // The store keeps values for this run only.
    bool isMemoryOnly() const { return m_store->isMemoryOnly(); }

private:
    std::shared_ptr<SecureStore> m_store;
};
