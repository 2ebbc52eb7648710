#include "userdata/favorite_emotion_store.h"

#include "utils/json.h"
#include "utils/text_rules.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <stdexcept>

namespace {

// A favourites file beyond this is not read: it cannot be one this program wrote.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

FavoriteEmotionSnapshot decodeSnapshot(const QByteArray& bytes)
{
    FavoriteEmotionSnapshot snapshot;
    const Json root = json::tryParse(bytes);
    const Json& items = json::member(root, "items");
    if (!root.is_object() || !items.is_array()) {
        return snapshot;
    }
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
            entry.addedAtEpochMs = qint64(std::trunc(std::clamp(added.get<double>(), -9e18, 9e18)));
        }
        const Json& id = json::member(item, "id");
        entry.id = text::trimmed(id.is_null() ? QString() : json::textForm(id));
        if (entry.id.isEmpty()) {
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

FavoriteEmotionSnapshot readFile(const QString& path)
{
    QFile file(path);
    if (!file.exists() || file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return decodeSnapshot(file.read(kMaxFileBytes));
}

// Replaces the file whole; answers what went wrong, or nothing.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("Cannot create the favourite emotions folder.");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("Cannot write the favourite emotions file: ") + file.errorString();
    }
    return QString();
}

QCoro::Task<> settle(SharedTask<FavoriteEmotionSnapshot> task)
{
    try {
        co_await task;
    } catch (...) {
        // The caller of that change hears of its failure; the next change goes on.
    }
}

} // namespace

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
    QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool http = scheme == QLatin1String("http");
    if (!url.isValid() || text::trimmed(url.host()).isEmpty() ||
        (!http && scheme != QLatin1String("https"))) {
        return std::nullopt;
    }
    url.setScheme(scheme);
    url.setHost(url.host().toLower());
    if (url.port() == (http ? 80 : 443)) {
        url.setPort(-1);
    }
    return url.toString(QUrl::FullyEncoded);
}

QString FavoriteEmotionStore::titleFromUrl(const QString& url)
{
    const QString path = QUrl(url).path(QUrl::FullyDecoded);
    const QString last = text::trimmed(path.section(QLatin1Char('/'), -1));
    return last.isEmpty() ? QStringLiteral("收藏表情") : last;
}

QCoro::Task<FavoriteEmotionSnapshot> FavoriteEmotionStore::load()
{
    const QString path = filePath();
    const SharedTask<void> previous = m_tail;
    if (previous.isValid()) {
        co_await previous;
    }
    auto reading = QtConcurrent::run([path] { return readFile(path); });
    co_return co_await reading;
}

QCoro::Task<FavoriteEmotionSnapshot> FavoriteEmotionStore::append(QString imageUrl)
{
    const std::optional<QString> url = normalizeUrl(imageUrl);
    if (!url) {
        throw std::invalid_argument(invalidUrlMessage.toStdString());
    }
    const QDateTime now = m_clock();
    const qint64 micros = now.toMSecsSinceEpoch() * 1000;
    FavoriteEmotionEntry entry;
    entry.id = QStringLiteral("fav_%1_%2").arg(micros).arg(++m_idCounter, 3, 10, QLatin1Char('0'));
    entry.title = titleFromUrl(*url);
    entry.url = *url;
    entry.addedAtEpochMs = micros / 1000;

    const SharedTask<FavoriteEmotionSnapshot> change(appendAfter(m_tail, std::move(entry)));
    m_tail = SharedTask<void>(settle(change));
    co_return co_await change;
}

QCoro::Task<FavoriteEmotionSnapshot> FavoriteEmotionStore::appendAfter(SharedTask<void> previous,
                                                                       FavoriteEmotionEntry entry)
{
    const QString path = filePath();
    if (previous.isValid()) {
        co_await previous;
    }
    auto writing = QtConcurrent::run([path, entry] {
        std::pair<FavoriteEmotionSnapshot, QString> outcome{readFile(path), QString()};
        outcome.first.items.prepend(entry);
        outcome.second = writeFile(path, encodeSnapshot(outcome.first));
        return outcome;
    });
    const std::pair<FavoriteEmotionSnapshot, QString> outcome = co_await writing;
    if (!outcome.second.isEmpty()) {
        throw std::runtime_error(outcome.second.toStdString());
    }
    co_return outcome.first;
}
