/*
 * Moves the upload-signing settings between their record and their JSON form. fromJson trims the
 * texts, passes the timestamp to readInteger and returns a configuration only when all required
 * parts are there, so callers never see a partly filled one. toJson writes the same keys that
 * fromJson reads, so a stored object can be loaded again. Its result includes sk and needs the
 * same secrecy as the record itself.
 */
#include "models/composer/video_upload_config.h"

#include "utils/text_rules.h"

#include <cmath>
#include <limits>

namespace {

// Null becomes an empty text, which fromJson then treats like a blank value. Values of other types
// are not refused here but taken in their text form.
QString trimmedText(const Json& object, std::string_view key)
{
    const Json& value = json::member(object, key);
    if (value.is_null()) {
        return {};
    }
    return text::trimmed(json::textForm(value));
}

// Accepts one optional sign followed by ASCII digits only, after trimming. "+007" gives 7; a blank
// text, a lone sign and "1.5" give none.
std::optional<qint64> parseDecimal(const QString& source)
{
    const QString t = text::trimmed(source);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= t.size()) {
        return std::nullopt;
    }
    // The negative side of the 64-bit range reaches one further: 9223372036854775808 is allowed
    // after a minus sign, but only 9223372036854775807 without one.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        const auto digit = quint64(c.unicode() - u'0');
        // Tested before multiplying, so the magnitude never passes the limit. With
        // 922337203685477580 read so far and no minus sign, a next digit 7 still fits, while 8
        // lowers the bound to 922337203685477579 and is refused.
        if (magnitude > (limit - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // The magnitude of the smallest qint64 does not fit a positive qint64, so that value is
        // returned directly instead of being negated.
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    return qint64(magnitude);
}

} // namespace

namespace videoUploadConfigJson {

std::optional<qint64> readInteger(const Json& value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        // is_number_integer is also true for unsigned numbers, so these are picked out first. One
        // above the signed maximum gives none instead of wrapping to a negative value.
        if (value.is_number_unsigned()) {
            const auto unsignedValue = value.get<quint64>();
            if (unsignedValue > quint64(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
            return qint64(unsignedValue);
        }
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // Truncation drops the fraction, so -1.9 becomes -1. The upper bound below is exclusive
        // because 2^63 exists as a double but not as a qint64.
        const double truncated = std::trunc(value.get<double>());
        // Outside the 64-bit range (or not a number) there is no integer to give.
        if (!(truncated >= -9.2233720368547758e18 && truncated < 9.2233720368547758e18)) {
            return std::nullopt;
        }
        return static_cast<qint64>(truncated);
    }
    return parseDecimal(json::textForm(value));
}

} // namespace videoUploadConfigJson

QDateTime VideoUploadConfig::fetchedAt() const
{
    return QDateTime::fromMSecsSinceEpoch(fetchedAtEpochMs).toLocalTime();
}

Json VideoUploadConfig::toJson() const
{
    Json json = Json::object();
    json["appId"] = appId.toStdString();
    json["module"] = module.toStdString();
    json["path"] = path.toStdString();
    json["sk"] = sk.toStdString();
    json["action"] = action.toStdString();
    json["host"] = host ? Json(host->toStdString()) : Json(nullptr);
    json["sourcePageUrl"] = sourcePageUrl.toStdString();
    json["sourceChunkUrl"] = sourceChunkUrl.toStdString();
    json["fetchedAtEpochMs"] = fetchedAtEpochMs;
    return json;
}

std::optional<VideoUploadConfig> VideoUploadConfig::fromJson(const Json& value)
{
    if (!value.is_object()) {
        return std::nullopt;
    }
    VideoUploadConfig config;
    config.appId = trimmedText(value, "appId");
    config.module = trimmedText(value, "module");
    config.path = trimmedText(value, "path");
    config.sk = trimmedText(value, "sk");
    config.action = trimmedText(value, "action");
    // A blank host is stored as none, which keeps the rule that a present host is never empty. It
    // is therefore left out of the completeness test below.
    const QString host = trimmedText(value, "host");
    if (!host.isEmpty()) {
        config.host = host;
    }
    config.sourcePageUrl = trimmedText(value, "sourcePageUrl");
    config.sourceChunkUrl = trimmedText(value, "sourceChunkUrl");
    const auto fetchedAt =
        videoUploadConfigJson::readInteger(json::member(value, "fetchedAtEpochMs"));
    const bool complete = !config.appId.isEmpty() && !config.module.isEmpty() &&
                          !config.path.isEmpty() && !config.sk.isEmpty() &&
                          !config.action.isEmpty() && !config.sourcePageUrl.isEmpty() &&
                          !config.sourceChunkUrl.isEmpty();
    // Zero is an accepted time, negative values are not. readInteger truncates before this test,
    // so -0.5 counts as 0 and passes.
    if (!complete || !fetchedAt || *fetchedAt < 0) {
        return std::nullopt;
    }
    config.fetchedAtEpochMs = *fetchedAt;
    return config;
}

// Covers the same fields as operator==, so equal configurations hash alike. Hashing has_value() as
// well keeps a missing host apart from an empty one.
size_t qHash(const VideoUploadConfig& config, size_t seed)
{
    return qHashMulti(seed, config.appId, config.module, config.path, config.sk, config.action,
                      config.host.value_or(QString()), config.host.has_value(),
                      config.sourcePageUrl, config.sourceChunkUrl, config.fetchedAtEpochMs);
}
