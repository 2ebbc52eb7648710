#pragma once

#include "platform/secure_store.h"

#include <QHash>

// The platform keychain through qtkeychain (Windows: data protected for the user; Linux: the
// secret service). A call that finds no keychain service is tried once more; when the service
// still does not answer, values live in memory for this run only (isMemoryOnly), one line says
// so, and the caller tells the user. Nothing is ever written in plain text.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString serviceName = QStringLiteral("Pelorand"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    bool isMemoryOnly() const override { return m_memoryOnly; }

private:
    void switchToMemoryOnly(const QString& reason);

    QString m_serviceName;
    bool m_memoryOnly = false;
    QHash<QString, QString> m_memory;
};
