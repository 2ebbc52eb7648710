// The favourites file: any bytes read as a list of entries or as no favourites file at all;
// every entry has an id, a title and a normalised http(s) address, and the list written back
// (as the store writes it) reads as itself.
#include "fuzz_support.h"

#include "userdata/favorite_emotion_store.h"
#include "utils/json.h"

namespace {

constexpr const char* kTarget = "fuzz_favorite_emotions";

QByteArray encode(const FavoriteEmotionSnapshot& snapshot)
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

} // namespace

int fuzz::runTarget(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureCoreApplication();
    const QByteArray bytes = fuzz::bytes(data, size);
    std::optional<FavoriteEmotionSnapshot> snapshot;
    {
        fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
        snapshot = FavoriteEmotionStore::decodeSnapshot(bytes);
    }
    if (!snapshot) {
        return 0;
    }
    for (const FavoriteEmotionEntry& entry : snapshot->items) {
        if (entry.id.isEmpty() || entry.title.isEmpty() ||
            FavoriteEmotionStore::normalizeUrl(entry.url) != entry.url) {
            fuzz::fail(kTarget, QStringLiteral("an entry without id, title or normal address"));
        }
    }
    fuzz::TimeBound bound(kTarget, fuzz::kReaderBoundMs);
    const std::optional<FavoriteEmotionSnapshot> again =
        FavoriteEmotionStore::decodeSnapshot(encode(*snapshot));
    if (!again || !(*again == *snapshot)) {
        fuzz::fail(kTarget, QStringLiteral("the list written back reads differently"));
    }
    return 0;
}
