#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

// The pieces of the forum's new-post page and its script chunks that lead to the video upload
// channel. Every scan walks its text once; nothing backtracks over a large script.
namespace videoUploadConfigReader {

// One channel entry of a script: KIND:{appId:"..",module:"..",path:"..",sk:"..",action:".."}
// with an optional ,host:"..".
struct RawChannelConfig {
    QString appId;
    QString module;
    QString path;
    QString sk;
    QString action;
    std::optional<QString> host;

    friend bool operator==(const RawChannelConfig&, const RawChannelConfig&) = default;
};

// Where the lazily loaded chunks live and how they are named: the runtime chunk's folder, the
// names and the content hashes by chunk id.
struct ChunkResolver {
    QUrl baseUrl;
    QMap<qint64, QString> names;
    QMap<qint64, QString> hashes;

    // The chunk's address: base, name (the id when unnamed), ".", hash, ".js"; none without a
    // hash for the id.
    std::optional<QUrl> chunkUrl(qint64 id) const;
};

// The "src" of every script element, trimmed, blank ones dropped, "//" given the page's
// scheme, the rest resolved against the page; duplicates dropped, document order kept.
QList<QUrl> scriptUrls(const QString& html, const QUrl& pageUrl);

// The first address whose text contains the part, or none.
std::optional<QUrl> firstContaining(const QList<QUrl>& urls, QStringView part);

// Every number N written as ".e(N)", without duplicates, ascending.
QList<qint64> lazyChunkIds(QStringView script);

// The names and hashes of the chunks from the webpack runtime: the first two brace groups in
// the 700 characters from the first "static/chunks/". Fails with the reading's sentences
// (VideoUploadConfigException).
ChunkResolver chunkResolver(QStringView runtime, const QUrl& runtimeUrl);
inline constexpr qsizetype kResolverWindow = 700;

// The channel entries of a script by kind (IMAGE, VIDEO, APK); a later entry of a kind
// replaces an earlier one.
QMap<QString, RawChannelConfig> channelEntries(QStringView script);

} // namespace videoUploadConfigReader
