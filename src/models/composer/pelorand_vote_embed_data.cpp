/*
 * Reads, writes and edits a drafted poll and checks whether it can be inserted. Reading keeps the
 * selection limit as stored, even out of range, and editing through copyWith brings it back within
 * what the type and options allow. copyOption and removeOption both end in copyWith, so they share
 * that correction. isReadyForInsert judges the stored values and corrects nothing.
 */
#include "models/composer/pelorand_vote_embed_data.h"

#include "models/composer/embed_json.h"
#include "utils/text_rules.h"

#include <algorithm>

namespace {

// Never below 1, which keeps it valid as the upper bound of the clamps below. A normal poll of
// four options allows 3, one of two allows 1, and an image poll allows 1 whatever its size.
int maxSelectable(PelorandVoteType type, qsizetype optionCount)
{
    if (type == PelorandVoteType::image || optionCount < 3) {
        return 1;
    }
    return int(std::min<qsizetype>(optionCount - 1, std::numeric_limits<int>::max()));
}

} // namespace

QString pelorandVoteTypeName(PelorandVoteType type)
{
    return type == PelorandVoteType::image ? QStringLiteral("image") : QStringLiteral("normal");
}

PelorandVoteType pelorandVoteTypeFromText(const std::optional<QString>& text)
{
    return text && text::trimmed(*text) == u"image" ? PelorandVoteType::image
                                                    : PelorandVoteType::normal;
}

PelorandVoteOptionEmbedData PelorandVoteOptionEmbedData::fromJson(const Json& value)
{
    using namespace embed_json;
    return {textOr(json::member(value, "text"), QString()),
            optionalText(json::member(value, "imageUrl")),
            optionalText(json::member(value, "imageLabel"))};
}

Json PelorandVoteOptionEmbedData::toJson() const
{
    Json object = Json::object();
    object["text"] = json::toStd(text);
    object["imageUrl"] = embed_json::nullableText(imageUrl);
    object["imageLabel"] = embed_json::nullableText(imageLabel);
    return object;
}

PelorandVoteOptionEmbedData PelorandVoteOptionEmbedData::copyWith(const CopyWith& changes) const
{
    // An outer none keeps a picture field, while a held none is passed on and clears it.
    return {changes.text.value_or(text), changes.imageUrl.value_or(imageUrl),
            changes.imageLabel.value_or(imageLabel)};
}

bool PelorandVoteOptionEmbedData::hasText() const
{
    return !text::trimmed(text).isEmpty();
}

bool PelorandVoteOptionEmbedData::hasImage() const
{
    // A blank address counts as no picture, just like none.
    return imageUrl && !text::trimmed(*imageUrl).isEmpty();
}

PelorandVoteEmbedData PelorandVoteEmbedData::fromJson(const Json& value)
{
    using namespace embed_json;
    PelorandVoteEmbedData vote;
    vote.type = pelorandVoteTypeFromText(optionalText(json::member(value, "type")));
    vote.title = textOr(json::member(value, "title"), QString());
    // Throws for a non-integer, but a number out of range passes: a limit of 9 on three options
    // stays 9 until copyWith or normalizedUserOptionLimit clamps it to 2.
    vote.userOptionLimit = strictInteger(value, "userOptionLimit").value_or(1);
    vote.deadlineDays = strictInteger(value, "deadlineDays");
    QList<PelorandVoteOptionEmbedData> options;
    const Json& list = json::member(value, "options");
    if (list.is_array()) {
        for (const Json& element : list) {
            // Elements of other kinds are dropped without failing the decode, so later options
            // move up.
            if (element.is_object()) {
                options.append(PelorandVoteOptionEmbedData::fromJson(element));
            }
        }
    }
    // With no usable option the record keeps its two blank default options instead of an empty
    // list.
    if (!options.isEmpty()) {
        vote.options = std::move(options);
    }
    return vote;
}

PelorandVoteEmbedData PelorandVoteEmbedData::fromJsonString(const QString& text)
{
    return fromJson(embed_json::decodeObject(text));
}

Json PelorandVoteEmbedData::toJson() const
{
    Json object = Json::object();
    object["type"] = json::toStd(pelorandVoteTypeName(type));
    object["title"] = json::toStd(title);
    object["userOptionLimit"] = userOptionLimit;
    // Both branches are wrapped in Json because the conditional needs one common type for a number
    // and a null.
    object["deadlineDays"] = deadlineDays ? Json(*deadlineDays) : Json(nullptr);
    Json list = Json::array();
    for (const auto& option : options) {
        list.push_back(option.toJson());
    }
    object["options"] = std::move(list);
    return object;
}

QString PelorandVoteEmbedData::toJsonString() const
{
    return embed_json::encode(toJson());
}

PelorandVoteEmbedData PelorandVoteEmbedData::copyWith(const CopyWith& changes) const
{
    PelorandVoteEmbedData copy = *this;
    copy.type = changes.type.value_or(type);
    copy.title = changes.title.value_or(title);
    if (changes.options) {
        copy.options = *changes.options;
    }
    // Uses the type and options already set on the copy, so they must be assigned first. With four
    // options and a limit of 3, switching to an image poll lowers the limit to 1.
    copy.userOptionLimit = std::clamp(changes.userOptionLimit.value_or(userOptionLimit), 1,
                                      maxSelectable(copy.type, copy.options.size()));
    // The clear flag wins even when a new deadline is given as well.
    copy.deadlineDays = changes.clearDeadlineDays
                            ? std::nullopt
                            : (changes.deadlineDays ? changes.deadlineDays : deadlineDays);
    return copy;
}

PelorandVoteEmbedData
PelorandVoteEmbedData::copyOption(qsizetype index, const PelorandVoteOptionEmbedData& option) const
{
    if (index < 0 || index >= options.size()) {
        return *this;
    }
    QList<PelorandVoteOptionEmbedData> changed = options;
    changed[index] = option;
    // Going through copyWith also clamps a limit that was out of range when the poll was read.
    return copyWith({.options = std::move(changed)});
}

PelorandVoteEmbedData PelorandVoteEmbedData::removeOption(qsizetype index) const
{
    // Two options are the minimum that isReadyForInsert accepts, so removal stops there.
    if (index < 0 || index >= options.size() || options.size() <= 2) {
        return *this;
    }
    QList<PelorandVoteOptionEmbedData> changed = options;
    changed.removeAt(index);
    // The limit follows the shorter list: four options with a limit of 3 become three options with
    // a limit of 2.
    return copyWith({.options = std::move(changed)});
}

int PelorandVoteEmbedData::maxSelectableOptions() const
{
    return maxSelectable(type, options.size());
}

int PelorandVoteEmbedData::normalizedUserOptionLimit() const
{
    // Leaves the stored limit alone; only the returned number is clamped.
    return options.isEmpty() ? 1 : std::clamp(userOptionLimit, 1, maxSelectableOptions());
}

bool PelorandVoteEmbedData::isReadyForInsert() const
{
    // Tests the raw limit, not the normalized one, so a poll read with too high a limit is not
    // ready until it is edited.
    if (text::trimmed(title).isEmpty() || options.size() < 2 || userOptionLimit < 1 ||
        userOptionLimit > maxSelectableOptions()) {
        return false;
    }
    // No deadline is acceptable; a given one must be 1 to 7 days, so 0 and 8 both fail.
    if (deadlineDays && (*deadlineDays < 1 || *deadlineDays > 7)) {
        return false;
    }
    // Image polls need text as well as a picture on every option.
    return std::all_of(options.cbegin(), options.cend(), [this](const auto& option) {
        return option.hasText() && (type != PelorandVoteType::image || option.hasImage());
    });
}
