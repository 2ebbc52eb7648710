/*
 * Keeps a short value as one entry under its key, and a longer one as parts that a manifest under
 * that key lists. A write first reads the entry to learn which generation is in use, stores the
 * new parts beside it, replaces the entry and then clears the parts the earlier manifest listed. A
 * read parses the same entry and either returns it as it is or joins the parts and checks their
 * digest. Operations on one key must follow one another, because a write picks its generation from
 * what it read at its start.
 */
#include "platform/chunked_secure_store.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QStringList>

namespace {

// Manifests begin with a control character that no stored text (JSON or a cookie header)
// starts with.
const QString manifestPrefix = QStringLiteral("\u0001pelorand-parts:");
// Limits the parts of one value and also the generation number. With parts of 600 units a value
// can reach about 600,000 UTF-16 units.
constexpr int maxParts = 1000;

// The first 32 hex digits (128 bits) of the SHA-256 of the UTF-8 text, which keeps the manifest
// short. Stored manifests carry this form, so changing it makes existing long values unreadable.
QString digestOf(const QString& value)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

// Lengths count UTF-16 units, and an empty value gives no parts. With a length of 2, "a", a
// surrogate pair and "b" become three parts: the first piece would end inside the pair, so it
// shrinks to "a".
QStringList split(const QString& value, qsizetype partLength)
{
    QStringList parts;
    qsizetype start = 0;
    while (start < value.size()) {
        qsizetype length = std::min(partLength, value.size() - start);
        // Never cut a surrogate pair in two.
        if (start + length < value.size() && value.at(start + length - 1).isHighSurrogate() &&
            length > 1) {
            // The test for more than one unit keeps the loop moving: a piece never shrinks to
            // nothing.
            --length;
        }
        parts.append(value.mid(start, length));
        start += length;
    }
    return parts;
}

} // namespace

// "<prefix>2:<generation>:<count>:<digest>". The older form "<prefix><count>" kept its parts
// under "<key>.part<n>" (generation 0 here); it was overwritten in place and cannot prove its
// parts belong together, so it is never read, only cleaned up.
struct ChunkedSecureStore::Manifest {
    int generation = 0;
    int count = 0;
    QString digest;

    bool isReadable() const { return generation > 0 && count > 0; }

    QString partKey(const QString& key, int index) const
    {
        if (generation == 0) {
            return key + QStringLiteral(".part") + QString::number(index);
        }
        return key + QStringLiteral(".g") + QString::number(generation) + QStringLiteral(".part") +
               QString::number(index);
    }

    QString text() const
    {
        return manifestPrefix + QStringLiteral("2:%1:%2:%3").arg(generation).arg(count).arg(digest);
    }

    // None for a text that is not a manifest; a manifest that cannot be read has count 0.
    static std::optional<Manifest> parse(const QString& text)
    {
        if (!text.startsWith(manifestPrefix)) {
            return std::nullopt;
        }
        // After the prefix, "2:3:2:ab" gives four fields: form 2, generation 3, two parts and
        // digest "ab". A lone "5" is the older form with five parts.
        const QStringList fields = text.mid(manifestPrefix.size()).split(QLatin1Char(':'));
        Manifest manifest;
        bool ok = false;
        if (fields.size() == 1) {
            manifest.count = fields.at(0).toInt(&ok);
        } else if (fields.size() == 4 && fields.at(0) == QLatin1String("2")) {
            bool generationOk = false;
            manifest.generation = fields.at(1).toInt(&generationOk);
            manifest.count = fields.at(2).toInt(&ok);
            manifest.digest = fields.at(3);
            ok = ok && generationOk && manifest.generation > 0 && !manifest.digest.isEmpty();
        }
        // A count out of range becomes 0, so a damaged entry cannot start a huge loop: read
        // reports no value and removeParts does nothing.
        if (!ok || manifest.count < 1 || manifest.count > maxParts) {
            manifest.count = 0;
        }
        return manifest;
    }
};

// At least 2 units, so that a surrogate pair always fits into one part.
ChunkedSecureStore::ChunkedSecureStore(std::shared_ptr<SecureStore> inner, qsizetype partLength)
    : m_inner(std::move(inner))
    , m_partLength(std::max<qsizetype>(2, partLength))
{}

// Holds the key by reference across the wait, so the caller must keep it alive. The public methods
// do, as they take their key by value.
QCoro::Task<std::optional<ChunkedSecureStore::Manifest>>
ChunkedSecureStore::storedManifest(const QString& key)
{
    auto readTask = m_inner->read(key);
    const std::optional<QString> stored = co_await std::move(readTask);
    co_return stored ? Manifest::parse(*stored) : std::nullopt;
}

QCoro::Task<> ChunkedSecureStore::removeParts(const QString& key, Manifest manifest, int from)
{
    for (int index = from; index <= manifest.count; ++index) {
        // Caught for each part, so one failure neither stops the other removals nor makes a
        // finished write look failed.
        try {
            auto removeTask = m_inner->remove(manifest.partKey(key, index));
            co_await std::move(removeTask);
        } catch (const std::exception& error) {
            qWarning().noquote() << "Failed to remove a stored part:" << error.what();
        }
    }
}

QCoro::Task<std::optional<QString>> ChunkedSecureStore::read(QString key)
{
    auto readTask = m_inner->read(key);
    const std::optional<QString> stored = co_await std::move(readTask);
    if (!stored) {
        co_return std::nullopt;
    }
    const std::optional<Manifest> manifest = Manifest::parse(*stored);
    if (!manifest) {
        co_return stored;
    }
    QString value;
    // An unreadable manifest skips the loop, and the first missing part ends it; in both cases the
    // digest is not computed.
    bool whole = manifest->isReadable();
    for (int index = 1; whole && index <= manifest->count; ++index) {
        auto partTask = m_inner->read(manifest->partKey(key, index));
        const std::optional<QString> part = co_await std::move(partTask);
        whole = part.has_value();
        value += part.value_or(QString());
    }
    whole = whole && digestOf(value) == manifest->digest;
    if (!whole) {
        qWarning().noquote() << "Failed to read the stored value: its parts do not match";
        co_return std::nullopt;
    }
    co_return value;
}

QCoro::Task<> ChunkedSecureStore::write(QString key, QString value)
{
    // Must come before the key is overwritten: the old manifest is the only record of which parts
    // to clear afterwards.
    auto manifestTask = storedManifest(key);
    const std::optional<Manifest> previous = co_await std::move(manifestTask);
    const QStringList parts = split(value, m_partLength);
    // Checked before anything is written, so a refused value leaves the stored one intact.
    if (parts.size() > maxParts) {
        throw SecureStoreException(QStringLiteral("The value is too long for the secure store."));
    }
    if (parts.size() <= 1) {
        // One entry: its write is the switch.
        auto writeTask = m_inner->write(key, value);
        co_await std::move(writeTask);
    } else {
        Manifest next;
        // Differs from the generation in use, so the parts a reader still needs are not
        // overwritten. 4 is followed by 5, 1000 by 1, and a plain or absent entry by 1.
        next.generation = previous && previous->generation > 0 && previous->generation < maxParts
                              ? previous->generation + 1
                              : 1;
        next.count = int(parts.size());
        next.digest = digestOf(value);
        for (int index = 1; index <= next.count; ++index) {
            auto partTask = m_inner->write(next.partKey(key, index), parts.at(index - 1));
            co_await std::move(partTask);
        }
        // Until this write succeeds the key still holds its old entry, so a failure among the
        // parts loses nothing.
        auto switchTask = m_inner->write(key, next.text());
        co_await std::move(switchTask);
    }
    if (previous) {
        auto cleanup = removeParts(key, *previous, 1);
        co_await std::move(cleanup);
    }
}

QCoro::Task<> ChunkedSecureStore::remove(QString key)
{
    auto manifestTask = storedManifest(key);
    const std::optional<Manifest> previous = co_await std::move(manifestTask);
    // The manifest goes first, so a failure later leaves no readable value behind.
    auto removeTask = m_inner->remove(key);
    co_await std::move(removeTask);
    if (previous) {
        auto cleanup = removeParts(key, *previous, 1);
        co_await std::move(cleanup);
    }
}
