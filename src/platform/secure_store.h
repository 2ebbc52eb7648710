#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The secure store could not read, write or delete a value.
class SecureStoreException : public std::runtime_error {
public:
    explicit SecureStoreException(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

// A key-value store for secrets, protected by the platform. Failures throw
// SecureStoreException; a missing key reads as none. Keys and values are taken by value: the
// platform answers on a later turn of the event loop, when a caller's temporary text is gone.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // True once values live in memory for this run only, because the platform's keychain
    // could not be reached.
    virtual bool isMemoryOnly() const { return false; }

    // The platform's keychain, never a plain-text file.
    static std::shared_ptr<SecureStore> createDefault();
};
