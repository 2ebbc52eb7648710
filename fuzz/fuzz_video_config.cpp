// The reading of the video channel from the forum's new-post page: one input holds the page,
// the route chunk, the webpack runtime and the lazy chunks, separated by lines "//--". Every
// scan is linear; what it finds keeps the forms it promises.
#include "fuzz_support.h"

#include "services/composer/video_upload_config_exception.h"
#include "services/composer/video_upload_config_reader.h"

#include <QStringList>

namespace reader = videoUploadConfigReader;

namespace {

constexpr const char* kTarget = "fuzz_video_config";

void checkEntry(const reader::RawChannelConfig& entry)
{
    // The host is the one optional value. When it is absent, "-" stands in for it and passes,
    // while a host that is present but empty still fails.
    for (const QString& value : {entry.appId, entry.module, entry.path, entry.sk, entry.action,
                                 entry.host.value_or(QStringLiteral("-"))}) {
        if (value.isEmpty() || value.contains(QLatin1Char('"'))) {
            fuzz::fail(kTarget, QStringLiteral("a channel value is empty or holds a quote"));
        }
    }
}

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    // Missing parts read as empty text through value(), so an input with no separator still runs
    // each scan, with the whole text as the page.
    const QStringList parts = fuzz::text(data, size).split(QStringLiteral("\n//--\n"));
    const QUrl page(QStringLiteral("https://bbs.vizu.com/newpost/788"));
    const QList<QUrl> scripts = reader::scriptUrls(parts.value(0), page);
    for (const QUrl& url : scripts) {
        if (!url.isValid()) {
            fuzz::fail(kTarget, QStringLiteral("an invalid script address was kept"));
        }
    }
    // When the page names no webpack script, a fixed address takes its place, so the resolver
    // below runs on such inputs too.
    const QUrl runtimeUrl =
        reader::firstContaining(scripts, u"/chunks/webpack-")
            .value_or(
                QUrl(QStringLiteral("https://cdn.vizu.com/_next/static/chunks/webpack-y.js")));
    const QList<qint64> ids = reader::lazyChunkIds(parts.value(1));
    // Strictly ascending also rules out duplicates: 4, 9, 9 fails at the second 9. An empty list
    // never enters the loop.
    for (qsizetype i = 1; i < ids.size(); ++i) {
        if (ids[i - 1] >= ids[i]) {
            fuzz::fail(kTarget, QStringLiteral("lazy chunk ids are not strictly ascending"));
        }
    }
    try {
        const reader::ChunkResolver resolver = reader::chunkResolver(parts.value(2), runtimeUrl);
        for (const qint64 id : ids) {
            // An id may have no address, which is an accepted result. Only an address that was
            // built is checked.
            if (const auto url = resolver.chunkUrl(id); url && !url->isValid()) {
                fuzz::fail(kTarget, QStringLiteral("an invalid chunk address was built"));
            }
        }
    } catch (const VideoUploadConfigException&) {
    }
    for (qsizetype i = 3; i < parts.size(); ++i) {
        const auto entries = reader::channelEntries(parts[i]);
        for (const auto& entry : entries) {
            checkEntry(entry);
        }
    }
    // With three parts or fewer there is no lazy chunk, so the page text is scanned for entries as
    // well. A plain input without separators thus reaches the entry scan.
    if (parts.size() <= 3) {
        for (const auto& entry : reader::channelEntries(parts.value(0))) {
            checkEntry(entry);
        }
    }
    return 0;
}
