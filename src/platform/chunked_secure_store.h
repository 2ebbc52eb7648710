#pragma once

#include "platform/secure_store.h"

#include <memory>

// Splits long values over several entries of an inner store whose entries are small (the
// Windows credential store). A long value is written as numbered parts of a new generation,
// "<key>.g<generation>.part<n>", and only then does the short manifest under the key itself
// switch to that generation; the parts of the old one go last. A crash at any point leaves
// either the old value or the new one. A manifest whose parts are missing or do not add up to
// what it records reads as no value, never as a mix of two values.
class ChunkedSecureStore final : public SecureStore {
public:
    static constexpr qsizetype defaultPartLength = 600;

    explicit ChunkedSecureStore(std::shared_ptr<SecureStore> inner,
                                qsizetype partLength = defaultPartLength);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    bool isMemoryOnly() const override { return m_inner->isMemoryOnly(); }

private:
    struct Manifest;
    QCoro::Task<std::optional<Manifest>> storedManifest(const QString& key);
    // Best effort: a part left behind costs only space.
    QCoro::Task<> removeParts(const QString& key, Manifest manifest, int from);

    std::shared_ptr<SecureStore> m_inner;
    qsizetype m_partLength;
};
