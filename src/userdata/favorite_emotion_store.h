#pragma once

#include "utils/shared_task.h"

#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One picture the user kept as a favourite emotion.
struct FavoriteEmotionEntry {
    QString id;
    QString title;
    // The normalised http(s) address.
    QString url;
    qint64 addedAtEpochMs = 0;

    bool operator==(const FavoriteEmotionEntry& other) const = default;
};

// The favourites, newest first.
struct FavoriteEmotionSnapshot {
    QList<FavoriteEmotionEntry> items;

    bool operator==(const FavoriteEmotionSnapshot& other) const = default;
};

// The favourite emotions in "userdata/favorite_emotions.json" below the application's data
// folder. Changes run one after the other in call order; the file is replaced whole. A missing
// or unreadable file reads as no favourites; before a change writes over an unreadable file,
// that file is kept aside as "favorite_emotions.json.corrupt-<ms>", so nothing the user kept is
// lost to a bad read. File work runs off the UI thread.
class FavoriteEmotionStore {
public:
    static inline const QString invalidUrlMessage = QStringLiteral("只支持 http/https 图片地址。");

    using FolderProvider = std::function<QString()>;
    using ClockFunction = std::function<QDateTime()>;

    // The application's data folder and the wall clock by default.
    explicit FavoriteEmotionStore(FolderProvider folder = {}, ClockFunction clock = {});

    // Waits for the changes asked for before, then reads the file.
    QCoro::Task<FavoriteEmotionSnapshot> load();
    // Adds the picture as the newest entry (an address already kept is added again). Throws
    // std::invalid_argument with invalidUrlMessage for anything but an http(s) address with a
    // host; a failed write reaches the caller.
    QCoro::Task<FavoriteEmotionSnapshot> append(QString imageUrl);
    // Removes the entries with these ids (trimmed; blank ones ignored) and gives the list left.
    // Writes nothing when no entry matches.
    QCoro::Task<FavoriteEmotionSnapshot> deleteByIds(QList<QString> ids);

    // What the file's bytes hold; none when they are no favourites file at all (not JSON, not
    // an object, "items" not a list). Entries without a usable address are skipped.
    static std::optional<FavoriteEmotionSnapshot> decodeSnapshot(QByteArrayView bytes);

    // Trimmed; "//" gets "https:"; http(s) with a host, written out in normal form; else none.
    static std::optional<QString> normalizeUrl(const QString& text);
    // The last path segment, decoded, or "收藏表情".
    static QString titleFromUrl(const QString& url);
    QString filePath() const;

private:
    using Change = std::function<FavoriteEmotionSnapshot(const FavoriteEmotionSnapshot&)>;
    // Runs the change on the file after the previous one; a change that gives back an
    // unchanged list writes nothing.
    QCoro::Task<FavoriteEmotionSnapshot> changeAfter(SharedTask<void> previous, Change change,
                                                     qint64 nowMs);
    QCoro::Task<FavoriteEmotionSnapshot> enqueue(Change change);

    FolderProvider m_folder;
    ClockFunction m_clock;
    SharedTask<void> m_tail;
    int m_idCounter = 0;
};
