/*
 * Packs a delta and its embeds' instance ids into one JSON object and unpacks it again. Decoding
 * checks size and nesting on the raw bytes, then parses, then checks format name, version and
 * operation list, giving up at the first mismatch. Ids and embeds are matched by order alone.
 */
#include "viewModels/composer/composer_delta_clipboard.h"

#include "utils/json.h"

namespace composer_delta_clipboard {
namespace {

constexpr std::string_view kFormatName = "pelorand-delta";

} // namespace

QByteArray encode(const QuillDelta& delta, const std::vector<quint64>& instanceIds)
{
    Json payload = Json::object();
    payload["format"] = kFormatName;
    payload["version"] = kFormatVersion;
    payload["ops"] = delta.toJson();
    Json ids = Json::array();
    for (const quint64 id : instanceIds) {
        ids.push_back(id);
    }
    payload["embedInstances"] = std::move(ids);
    return json::dump(payload);
}

std::optional<Payload> decode(QByteArrayView bytes)
{
    // Both limits are tested before parsing, so the parser is not handed input nested beyond the
    // limit.
    if (bytes.size() > kMaxPayloadBytes || nestsDeeperThan(bytes, kMaxDepth)) {
        return std::nullopt;
    }
    const Json payload = json::tryParse(bytes);
    if (!payload.is_object() || json::member(payload, "format") != kFormatName ||
        json::member(payload, "version") != kFormatVersion) {
        return std::nullopt;
    }
    const Json& ops = json::member(payload, "ops");
    if (!ops.is_array() || qsizetype(ops.size()) > kMaxOperations) {
        return std::nullopt;
    }
    Payload result;
    result.delta = QuillDelta::fromJson(ops);
    const Json& ids = json::member(payload, "embedInstances");
    for (const QuillOp& op : result.delta.ops()) {
        if (!op.isEmbed()) {
            continue;
        }
        const std::size_t index = result.instanceIds.size();
        // An id that is missing or not an unsigned number becomes 0 in its slot, so later ids stay
        // matched: 7, "x", 9 gives 7, 0, 9 for three embeds.
        const bool given = ids.is_array() && index < ids.size() && ids[index].is_number_unsigned();
        result.instanceIds.push_back(given ? ids[index].get<quint64>() : 0);
    }
    return result;
}

bool nestsDeeperThan(QByteArrayView bytes, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        // Brackets inside a string are text and do not count, and an escaped quote does not end
        // the string.
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace composer_delta_clipboard
