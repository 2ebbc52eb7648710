/*
 * Derives the destination and visibility of an existing thread from its server values, and copies
 * options with single values replaced.
 */
#include "models/composer/thread_publish_options.h"

#include "utils/text_rules.h"

#include <QStringList>

namespace {

constexpr int kTheaterZoneId = 253;
constexpr QStringView kTheaterTagId = u"50771";

} // namespace

ThreadPublishOptions ThreadPublishOptions::fromServerState(const QString& tagIds,
                                                           const QString& visibilityRange,
                                                           int zoneId)
{
    QStringList tags;
    const QString trimmedTags = text::trimmed(tagIds);
    if (!trimmedTags.isEmpty()) {
        // Blank pieces are dropped and the rest trimmed, so "1, 50771 ,," gives "1" and "50771",
        // and the tag test compares whole ids rather than parts of them.
        for (const QString& piece : trimmedTags.split(QLatin1Char(','))) {
            const QString tag = text::trimmed(piece);
            if (!tag.isEmpty()) {
                tags.append(tag);
            }
        }
    }
    ThreadPublishOptions options;
    // Either sign is enough; without both, the default main board stays.
    if (zoneId == kTheaterZoneId || tags.contains(kTheaterTagId)) {
        options.destination = ThreadPublishDestination::theater;
    }
    // The match is case-sensitive; any other range, a blank one included, leaves the thread
    // public.
    if (text::trimmed(visibilityRange) == u"SELF_SEE") {
        options.visibility = ThreadPublishVisibility::selfOnly;
    }
    return options;
}

ThreadPublishOptions
ThreadPublishOptions::copyWith(std::optional<ThreadPublishDestination> newDestination,
                               std::optional<ThreadPublishVisibility> newVisibility) const
{
    // None keeps the current value. The order must follow the fields of the struct.
    return {newDestination.value_or(destination), newVisibility.value_or(visibility)};
}
