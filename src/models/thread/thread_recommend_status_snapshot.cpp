/*
 * Converts a recommend state and its time to and from stored JSON. Reading goes through
 * fromStorage and writing through storageName, so the two name tables must stay in step: a name
 * known to the writer alone would come back as unknown. The toString texts are a separate form
 * that fromStorage does not accept.
 */
#include "models/thread/thread_recommend_status_snapshot.h"

#include "models/model_parsing.h"
#include "utils/text_rules.h"

#include <stdexcept>

std::optional<ThreadRecommendState> ThreadRecommendState::fromStorage(const QString& name)
{
    if (name == QLatin1String("unknown")) {
        return ThreadRecommendState(unknown);
    }
    if (name == QLatin1String("checking")) {
        return ThreadRecommendState(checking);
    }
    if (name == QLatin1String("recommended")) {
        return ThreadRecommendState(recommended);
    }
    if (name == QLatin1String("not_recommended")) {
        return ThreadRecommendState(notRecommended);
    }
    return std::nullopt;
}

QString ThreadRecommendState::storageName() const
{
    switch (m_value) {
    case checking:
        return QStringLiteral("checking");
    case recommended:
        return QStringLiteral("recommended");
    case notRecommended:
        return QStringLiteral("not_recommended");
    case unknown:
        break;
    }
    // Shared by unknown and by a value outside the enum, so the method returns a name that
    // fromStorage can read in either case.
    return QStringLiteral("unknown");
}

QString ThreadRecommendState::toString() const
{
    switch (m_value) {
    case checking:
        return QStringLiteral("ThreadRecommendState.checking");
    case recommended:
        return QStringLiteral("ThreadRecommendState.recommended");
    case notRecommended:
        return QStringLiteral("ThreadRecommendState.notRecommended");
    case unknown:
        break;
    }
    return QStringLiteral("ThreadRecommendState.unknown");
}

ThreadRecommendStatusSnapshot ThreadRecommendStatusSnapshot::fromJson(const Json& json)
{
    const Json& state = json::member(json, "state");
    const Json& updatedAt = json::member(json, "updatedAt");
    // Null passes and is left to the date reader below; a text such as "123" throws and is not
    // converted.
    if (!updatedAt.is_null() && !updatedAt.is_number()) {
        throw std::invalid_argument("updatedAt is not a number");
    }
    ThreadRecommendStatusSnapshot snapshot;
    // Trimming lets " checking " match, but the comparison is case-sensitive, so "Checking" ends
    // as unknown.
    snapshot.state =
        ThreadRecommendState::fromStorage(text::trimmed(model_parsing::parseString(state)))
            .value_or(ThreadRecommendState::unknown);
    snapshot.updatedAt = model_parsing::parseDateTimeFromMilliseconds(updatedAt);
    return snapshot;
}

Json ThreadRecommendStatusSnapshot::toJson() const
{
    Json json = Json::object();
    json["state"] = json::toStd(state.storageName());
    json["updatedAt"] = updatedAt.toMSecsSinceEpoch();
    return json;
}
