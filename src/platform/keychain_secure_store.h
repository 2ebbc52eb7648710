#pragma once

#include "platform/secure_store.h"

#include <QHash>

// The platform keychain through qtkeychain (Windows: data protected for the user; Linux: the
// secret service). Where no keychain service answers, values live in memory for this run only,
// and one debug line says so; nothing is ever written in plain text.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString serviceName = QStringLiteral("Pelorand"));

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<> write(const QString& key, const QString& value) override;
    QCoro::Task<> remove(const QString& key) override;

    bool isMemoryOnly() const { return m_memoryOnly; }

private:
    void switchToMemoryOnly(const QString& reason);

    QString m_serviceName;
    bool m_memoryOnly = false;
    QHash<QString, QString> m_memory;
};
