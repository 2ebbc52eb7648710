#include "models/record_values.h"

#include "utils/text_rules.h"

namespace record_values {

namespace {

// The range of a JavaScript date, which is what the forum's times are meant for.
constexpr qint64 maxEpochSeconds = 8'640'000'000'000;

} // namespace

QDateTime localTimeOfEpochSeconds(qint64 seconds)
{
    if (seconds > maxEpochSeconds || seconds < -maxEpochSeconds) {
        return {};
    }
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000).toLocalTime();
}

std::optional<QUrl> webAddress(const QString& text)
{
    const QUrl url(text::trimmed(text), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return std::nullopt;
    }
    return url;
}

} // namespace record_values
