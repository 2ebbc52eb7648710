#pragma once

#include "platform/secure_store.h"

#include <memory>

// Splits long values over several entries of an inner store whose entries are small (the
// Windows credential store). A long value is kept as numbered parts under "<key>.part<n>" and a
// short manifest under the key itself.
class ChunkedSecureStore final : public SecureStore {
public:
    static constexpr qsizetype defaultPartLength = 600;

    explicit ChunkedSecureStore(std::shared_ptr<SecureStore> inner,
                                qsizetype partLength = defaultPartLength);

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<> write(const QString& key, const QString& value) override;
    QCoro::Task<> remove(const QString& key) override;

private:
    QCoro::Task<int> storedPartCount(const QString& key);
    QCoro::Task<> removeParts(const QString& key, int from, int to);

    std::shared_ptr<SecureStore> m_inner;
    qsizetype m_partLength;
};
