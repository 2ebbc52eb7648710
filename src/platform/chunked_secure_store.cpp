#include "platform/chunked_secure_store.h"

#include <QStringList>

namespace {

const QString manifestPrefix = QStringLiteral("\u0001pelorand-parts:");
constexpr int maxParts = 1000;

QString partKey(const QString& key, int index)
{
    return key + QStringLiteral(".part") + QString::number(index);
}

// The part count of a manifest, or 0 when the text is a plain value.
int manifestCount(const QString& text)
{
    if (!text.startsWith(manifestPrefix)) {
        return 0;
    }
    bool ok = false;
    const int count = text.mid(manifestPrefix.size()).toInt(&ok);
    return ok && count > 0 && count <= maxParts ? count : 0;
}

QStringList split(const QString& value, qsizetype partLength)
{
    QStringList parts;
    qsizetype start = 0;
    while (start < value.size()) {
        qsizetype length = std::min(partLength, value.size() - start);
        // Never cut a surrogate pair in two.
        if (start + length < value.size() && value.at(start + length - 1).isHighSurrogate() &&
            length > 1) {
            --length;
        }
        parts.append(value.mid(start, length));
        start += length;
    }
    return parts;
}

} // namespace

ChunkedSecureStore::ChunkedSecureStore(std::shared_ptr<SecureStore> inner, qsizetype partLength)
    : m_inner(std::move(inner))
    , m_partLength(std::max<qsizetype>(2, partLength))
{}

QCoro::Task<int> ChunkedSecureStore::storedPartCount(const QString& key)
{
    auto readTask = m_inner->read(key);
    const std::optional<QString> stored = co_await std::move(readTask);
    co_return stored ? manifestCount(*stored) : 0;
}

QCoro::Task<> ChunkedSecureStore::removeParts(const QString& key, int from, int to)
{
    for (int index = from; index <= to; ++index) {
        auto removeTask = m_inner->remove(partKey(key, index));
        co_await std::move(removeTask);
    }
}

QCoro::Task<std::optional<QString>> ChunkedSecureStore::read(const QString& key)
{
    auto readTask = m_inner->read(key);
    const std::optional<QString> stored = co_await std::move(readTask);
    if (!stored) {
        co_return std::nullopt;
    }
    const int count = manifestCount(*stored);
    if (count == 0) {
        co_return stored;
    }
    QString value;
    for (int index = 1; index <= count; ++index) {
        auto partTask = m_inner->read(partKey(key, index));
        const std::optional<QString> part = co_await std::move(partTask);
        if (!part) {
            throw SecureStoreException(QStringLiteral("A part of the stored value is missing."));
        }
        value += *part;
    }
    co_return value;
}

QCoro::Task<> ChunkedSecureStore::write(const QString& key, const QString& value)
{
    auto countTask = storedPartCount(key);
    const int previous = co_await std::move(countTask);
    const QStringList parts = split(value, m_partLength);
    if (parts.size() <= 1) {
        auto writeTask = m_inner->write(key, value);
        co_await std::move(writeTask);
        auto cleanup = removeParts(key, 1, previous);
        co_await std::move(cleanup);
        co_return;
    }
    if (parts.size() > maxParts) {
        throw SecureStoreException(QStringLiteral("The value is too long for the secure store."));
    }
    for (int index = 1; index <= parts.size(); ++index) {
        auto partTask = m_inner->write(partKey(key, index), parts.at(index - 1));
        co_await std::move(partTask);
    }
    auto manifestTask = m_inner->write(key, manifestPrefix + QString::number(parts.size()));
    co_await std::move(manifestTask);
    auto cleanup = removeParts(key, int(parts.size()) + 1, previous);
    co_await std::move(cleanup);
}

QCoro::Task<> ChunkedSecureStore::remove(const QString& key)
{
    auto countTask = storedPartCount(key);
    const int previous = co_await std::move(countTask);
    // The manifest goes first, so a failure later leaves no readable value behind.
    auto removeTask = m_inner->remove(key);
    co_await std::move(removeTask);
    auto cleanup = removeParts(key, 1, previous);
    co_await std::move(cleanup);
}
