/*
 * Turns a JSON file of favourite pictures into a snapshot and back, and lines changes up so that
 * each starts from what the one before left in the file. append and deleteByIds only build a
 * function from the old list to the new one; enqueue hangs it behind m_tail, and changeAfter reads
 * the file, applies the function and writes the result on a worker thread. The list itself is not
 * held in memory between calls, so the file is what counts. load waits for the tail it finds and
 * then reads.
 */
#include "userdata/favorite_emotion_store.h"

#include "utils/atomic_file.h"
#include "utils/json.h"
#include "utils/text_rules.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <stdexcept>

namespace {

// A favourites file beyond this is not read: it cannot be one this program wrote.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

// The list in the file, and whether a file is there that could not be read as one.
struct FavoriteFileState {
    FavoriteEmotionSnapshot snapshot;
    bool unreadable = false;
};

} // namespace

std::optional<FavoriteEmotionSnapshot> FavoriteEmotionStore::decodeSnapshot(QByteArrayView bytes)
{
    FavoriteEmotionSnapshot snapshot;
    const Json root = json::tryParse(bytes);
    const Json& items = json::member(root, "items");
    if (!root.is_object() || !items.is_array()) {
        return std::nullopt;
    }
    // Goes up before any check, so skipped elements count too and the number is the place in the
    // file's list, from 0.
    int position = -1;
    for (const Json& item : items) {
        ++position;
        if (!item.is_object()) {
            continue;
        }
        const Json& url = json::member(item, "url");
        const std::optional<QString> normalized =
            FavoriteEmotionStore::normalizeUrl(url.is_null() ? QString() : json::textForm(url));
        if (!normalized) {
            continue;
        }
        FavoriteEmotionEntry entry;
        entry.url = *normalized;
        const Json& added = json::member(item, "addedAtEpochMs");
        if (added.is_number_integer()) {
            entry.addedAtEpochMs = added.get<qint64>();
        } else if (added.is_number_float() && std::isfinite(added.get<double>())) {
            // The fraction is cut toward zero, so 1500.9 gives 1500. The clamp keeps the number
            // inside qint64, which ends near 9.22e18; converting a larger double would be
            // undefined behaviour.
            entry.addedAtEpochMs = qint64(std::trunc(std::clamp(added.get<double>(), -9e18, 9e18)));
        }
        const Json& id = json::member(item, "id");
        entry.id = text::trimmed(id.is_null() ? QString() : json::textForm(id));
        if (entry.id.isEmpty()) {
            // Built from the time and the place, so an unchanged file gives the same id at every
            // read and deleteByIds can find it: the third element with time 5000 becomes
            // "legacy_5000_2". The next write stores that id, and from then on it no longer
            // depends on the place.
            entry.id = QStringLiteral("legacy_%1_%2").arg(entry.addedAtEpochMs).arg(position);
        }
        const Json& title = json::member(item, "title");
        entry.title = text::trimmed(title.is_null() ? QString() : json::textForm(title));
        if (entry.title.isEmpty()) {
            entry.title = FavoriteEmotionStore::titleFromUrl(entry.url);
        }
        snapshot.items.append(std::move(entry));
    }
    return snapshot;
}

namespace {

QByteArray encodeSnapshot(const FavoriteEmotionSnapshot& snapshot)
{
    Json items = Json::array();
    for (const FavoriteEmotionEntry& entry : snapshot.items) {
        items.push_back(Json{{"id", json::toStd(entry.id)},
                             {"title", json::toStd(entry.title)},
                             {"url", json::toStd(entry.url)},
                             {"addedAtEpochMs", entry.addedAtEpochMs}});
    }
    return json::dump(Json{{"version", 1}, {"items", items}});
}

FavoriteFileState readFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        // No file is a normal start: an empty list that is not marked unreadable, so there is
        // nothing to keep aside.
        return {};
    }
    // A file that is too large or cannot be opened is marked unreadable instead of passing for an
    // empty one; the mark is what makes a later change keep it aside.
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        return {{}, true};
    }
    std::optional<FavoriteEmotionSnapshot> snapshot =
        FavoriteEmotionStore::decodeSnapshot(file.read(kMaxFileBytes));
    if (!snapshot) {
        return {{}, true};
    }
    return {std::move(*snapshot), false};
}

// Replaces the file whole, first keeping an unreadable one aside; answers what went wrong, or
// nothing.
QString writeFile(const QString& path, const QByteArray& bytes, bool keepAside, qint64 nowMs)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("Cannot create the favourite emotions folder.");
    }
    // Has to come before the write, which would replace the only copy. QFile::rename does not
    // overwrite, so a file already under the new name makes it fail too; the change is then given
    // up and the old file stays where it is.
    if (keepAside && QFile::exists(path) &&
        !QFile::rename(path, path + QStringLiteral(".corrupt-%1").arg(nowMs))) {
        return QStringLiteral("Cannot keep the unreadable favourite emotions file aside.");
    }
    if (const QString failure = atomic_file::write(path, bytes); !failure.isEmpty()) {
        return QStringLiteral("Cannot write the favourite emotions file: ") + failure;
    }
    return QString();
}

// Turns a change into a task that ends without an exception, fit to be the tail that load and the
// next change wait for. Without it one failed write would also fail whatever waits behind it.
QCoro::Task<> settle(SharedTask<FavoriteEmotionSnapshot> task)
{
    try {
        co_await task;
    } catch (...) {
        // The caller of that change hears of its failure; the next change goes on.
    }
}

} // namespace

// An empty function is replaced by the default here, because calling an empty std::function throws
// std::bad_function_call.
FavoriteEmotionStore::FavoriteEmotionStore(FolderProvider folder, ClockFunction clock)
    : m_folder(
          folder ? std::move(folder)
                 : [] { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); })
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTimeUtc(); })
{}

QString FavoriteEmotionStore::filePath() const
{
    return QDir(QDir(m_folder()).filePath(QStringLiteral("userdata")))
        .filePath(QStringLiteral("favorite_emotions.json"));
}

std::optional<QString> FavoriteEmotionStore::normalizeUrl(const QString& text)
{
    QString value = text::trimmed(text);
    if (value.isEmpty()) {
        return std::nullopt;
    }
    if (value.startsWith(QLatin1String("//"))) {
        value.prepend(QStringLiteral("https:"));
    }
    // Strict parsing makes an address with illegal characters invalid instead of repairing it.
    QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool http = scheme == QLatin1String("http");
    if (!url.isValid() || text::trimmed(url.host()).isEmpty() ||
        (!http && scheme != QLatin1String("https"))) {
        return std::nullopt;
    }
    url.setScheme(scheme);
    url.setHost(url.host().toLower());
    // Only the scheme's own default port is dropped: 443 goes under https but stays under http. An
    // address without a port gives -1 here and is left alone.
    if (url.port() == (http ? 80 : 443)) {
        url.setPort(-1);
    }
    return url.toString(QUrl::FullyEncoded);
}

QString FavoriteEmotionStore::titleFromUrl(const QString& url)
{
    const QString path = QUrl(url).path(QUrl::FullyDecoded);
    // The part after the last slash: "/img/a%20b.png" gives "a b.png". A path that ends in a slash
    // has an empty last part and gets the fixed title.
    const QString last = text::trimmed(path.section(QLatin1Char('/'), -1));
    return last.isEmpty() ? QStringLiteral("收藏表情") : last;
}

QCoro::Task<FavoriteEmotionSnapshot> FavoriteEmotionStore::load()
{
    const QString path = filePath();
    // A copy of the tail as it is now: m_tail may be replaced during the wait, and this read does
    // not wait for changes asked for later.
    const SharedTask<void> previous = m_tail;
    if (previous.isValid()) {
        co_await previous;
    }
    auto reading = QtConcurrent::run([path] { return readFile(path).snapshot; });
    co_return co_await reading;
}

QCoro::Task<FavoriteEmotionSnapshot> FavoriteEmotionStore::append(QString imageUrl)
{
    const std::optional<QString> url = normalizeUrl(imageUrl);
    if (!url) {
        throw std::invalid_argument(invalidUrlMessage.toStdString());
    }
    const QDateTime now = m_clock();
    // The clock counts milliseconds, so this number ends in 000 and cannot tell two entries of the
    // same millisecond apart; the counter in the id does. At 5 ms the first entry of this store
    // gets "fav_5000_001".
    const qint64 micros = now.toMSecsSinceEpoch() * 1000;
    FavoriteEmotionEntry entry;
    entry.id = QStringLiteral("fav_%1_%2").arg(micros).arg(++m_idCounter, 3, 10, QLatin1Char('0'));
    entry.title = titleFromUrl(*url);
    entry.url = *url;
    entry.addedAtEpochMs = micros / 1000;
    // Named, not a temporary inside co_await: GCC destroys such temporaries twice.
    auto changing = enqueue([entry](const FavoriteEmotionSnapshot& current) {
        FavoriteEmotionSnapshot next = current;
        // Placed in front to keep the list newest first. The entry is captured by value, since the
        // function runs later on another thread.
        next.items.prepend(entry);
        return next;
    });
    co_return co_await std::move(changing);
}

QCoro::Task<FavoriteEmotionSnapshot> FavoriteEmotionStore::deleteByIds(QList<QString> ids)
{
    QSet<QString> wanted;
    for (const QString& id : std::as_const(ids)) {
        const QString trimmed = text::trimmed(id);
        if (!trimmed.isEmpty()) {
            wanted.insert(trimmed);
        }
    }
    // When no usable id is left, or none matches, the list comes back equal and changeAfter skips
    // the write. The entries that stay keep their order.
    auto changing = enqueue([wanted](const FavoriteEmotionSnapshot& current) {
        FavoriteEmotionSnapshot next;
        for (const FavoriteEmotionEntry& entry : current.items) {
            if (!wanted.contains(entry.id)) {
                next.items.append(entry);
            }
        }
        return next;
    });
    co_return co_await std::move(changing);
}

QCoro::Task<FavoriteEmotionSnapshot> FavoriteEmotionStore::enqueue(Change change)
{
    // The old tail is passed on and the new one set with no co_await in between, so calls made on
    // one thread line up in call order. The tail gets the settled form, while the caller awaits
    // the task itself and so receives its exception.
    const SharedTask<FavoriteEmotionSnapshot> task(
        changeAfter(m_tail, std::move(change), m_clock().toMSecsSinceEpoch()));
    m_tail = SharedTask<void>(settle(task));
    co_return co_await task;
}

QCoro::Task<FavoriteEmotionSnapshot> FavoriteEmotionStore::changeAfter(SharedTask<void> previous,
                                                                       Change change, qint64 nowMs)
{
    const QString path = filePath();
    if (previous.isValid()) {
        co_await previous;
    }
    // Reading, changing and writing are one job, which works on its own copies of the path, the
    // function and the time and does not touch the store object.
    auto writing = QtConcurrent::run([path, change, nowMs] {
        const FavoriteFileState current = readFile(path);
        std::pair<FavoriteEmotionSnapshot, QString> outcome{change(current.snapshot), QString()};
        // Skipping the write also leaves an unreadable file in place when a delete finds nothing:
        // it reads as empty and stays empty.
        if (!(outcome.first == current.snapshot)) {
            outcome.second =
                writeFile(path, encodeSnapshot(outcome.first), current.unreadable, nowMs);
        } else {
            outcome.first = current.snapshot;
        }
        return outcome;
    });
    const std::pair<FavoriteEmotionSnapshot, QString> outcome = co_await writing;
    if (!outcome.second.isEmpty()) {
        throw std::runtime_error(outcome.second.toStdString());
    }
    co_return outcome.first;
}
