/*
 * Holds a dice roll and moves it between three forms: the record, JSON, and the attributes of a
 * dice element. Every route in ends at the constructor, which bounds count, faces and version but
 * does not compare results or sum with them. JSON reading is lenient and falls back to defaults,
 * while protocol reading throws when count or faces are unreadable. Whether a roll is complete and
 * consistent is decided separately by hasRolledResults.
 */
#include "models/composer/pelorand_dice_embed_data.h"

#include "models/composer/embed_json.h"

#include "utils/text_rules.h"

#include <algorithm>

namespace {

// Blank text, fractions and numbers beyond int give none: " 4 " reads as 4, "4.5" as none.
std::optional<int> parseIntegerText(const QString& value)
{
    bool ok = false;
    const int parsed = text::trimmed(value).toInt(&ok);
    return ok ? std::optional<int>(parsed) : std::nullopt;
}

using embed_json::readInteger;

// Unreadable pieces are skipped, so "3,x,5" gives 3 and 5. When nothing is readable the answer is
// none, not an empty list.
std::optional<QList<int>> resultsFromText(const QString& value)
{
    QList<int> results;
    const QString trimmed = text::trimmed(value);
    if (!trimmed.isEmpty()) {
        for (const QString& piece : trimmed.split(QLatin1Char(','))) {
            if (const auto parsed = parseIntegerText(piece)) {
                results.append(*parsed);
            }
        }
    }
    return results.isEmpty() ? std::nullopt : std::optional(results);
}

// Accepts a list, or any other non-null value through its text form, so the text "3,5" reads like
// the list [3, 5]. List elements follow the looser readInteger rules, which cut 3.7 to 3.
std::optional<QList<int>> readResults(const Json& value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_array()) {
        QList<int> results;
        for (const Json& element : value) {
            if (const auto parsed = readInteger(element)) {
                results.append(*parsed);
            }
        }
        return results.isEmpty() ? std::nullopt : std::optional(results);
    }
    return resultsFromText(json::textForm(value));
}

} // namespace

PelorandDiceEmbedData::PelorandDiceEmbedData(int count, int faces,
                                             std::optional<QList<int>> results,
                                             std::optional<int> sum, int version)
    : m_count(std::clamp(count, 1, 20))
    , m_faces(std::clamp(faces, 2, 1000))
    , m_results(std::move(results))
    , m_sum(sum)
    , m_version(version >= 1 ? version : 1)
{}

PelorandDiceEmbedData PelorandDiceEmbedData::fromJson(const Json& value)
{
    // Missing and unreadable numbers both come back as none and take the default; out-of-range
    // ones are left to the constructor, which turns a count of 50 into 20.
    const auto read = [&value](const char* key) { return readInteger(json::member(value, key)); };
    return PelorandDiceEmbedData(read("count").value_or(1), read("faces").value_or(6),
                                 readResults(json::member(value, "results")), read("sum"),
                                 read("version").value_or(1));
}

Json PelorandDiceEmbedData::toJson() const
{
    Json object = Json::object();
    object["version"] = m_version;
    object["count"] = m_count;
    object["faces"] = m_faces;
    // None is expressed by leaving the key out, which readResults takes as none again.
    if (m_results) {
        Json list = Json::array();
        for (const int result : *m_results) {
            list.push_back(result);
        }
        object["results"] = std::move(list);
    }
    if (m_sum) {
        object["sum"] = *m_sum;
    }
    return object;
}

PelorandDiceEmbedData PelorandDiceEmbedData::fromJsonString(const QString& text)
{
    return fromJson(embed_json::decodeObject(text));
}

QString PelorandDiceEmbedData::toJsonString() const
{
    return embed_json::encode(toJson());
}

PelorandDiceEmbedData PelorandDiceEmbedData::copyWith(const CopyWith& changes) const
{
    // Results and sum are nested optionals: value_or unwraps the outer one only, so a held none
    // passes through and clears the field. Results kept across a change of count or faces may no
    // longer satisfy hasRolledResults.
    return PelorandDiceEmbedData(changes.count.value_or(m_count), changes.faces.value_or(m_faces),
                                 changes.results.value_or(m_results), changes.sum.value_or(m_sum),
                                 m_version);
}

PelorandDiceEmbedData
PelorandDiceEmbedData::fromProtocolAttributes(const QMap<QString, QString>& attributes)
{
    const auto attribute = [&attributes](const char* name) -> std::optional<QString> {
        const auto it = attributes.constFind(QString::fromLatin1(name));
        return it == attributes.constEnd() ? std::nullopt : std::optional(*it);
    };
    const auto integer = [](const std::optional<QString>& value) -> std::optional<int> {
        return value ? parseIntegerText(*value) : std::nullopt;
    };

    const auto count = integer(attribute("count"));
    const auto faces = integer(attribute("faces"));
    // An absent attribute and an unreadable one both arrive here as none. Range is not an error:
    // faces of 1 is accepted and clamped to 2.
    if (!count || !faces) {
        throw FormatException("Dice protocol attributes are incomplete.");
    }
    const QString resultsText = text::trimmed(attribute("results").value_or(QString()));
    const auto results = resultsFromText(resultsText);
    // Blank results count as not rolled. Text that yields no number at all throws, while "3,x"
    // passes with the single result 3.
    if (!resultsText.isEmpty() && !results) {
        throw FormatException("Dice protocol results are malformed.");
    }
    const QString sumText = text::trimmed(attribute("sum").value_or(QString()));
    const auto sum = parseIntegerText(sumText);
    if (!sumText.isEmpty() && !sum) {
        throw FormatException("Dice protocol sum is malformed.");
    }
    // Unlike count and faces, an unreadable version does not throw but becomes 1.
    const int version = integer(attribute("version")).value_or(1);
    return PelorandDiceEmbedData(*count, *faces, results, sum, version);
}

std::optional<PelorandDiceEmbedData>
PelorandDiceEmbedData::tryFromProtocolAttributes(const QMap<QString, QString>& attributes)
{
    // Turns only the format failure into none; other exceptions still reach the caller.
    try {
        return fromProtocolAttributes(attributes);
    } catch (const FormatException&) {
        return std::nullopt;
    }
}

bool PelorandDiceEmbedData::hasRolledResults() const
{
    // Must come before the loop: it guards both dereferences and limits the loop to m_count
    // results, at most 20.
    if (!m_results || !m_sum || m_results->size() != m_count) {
        return false;
    }
    qint64 total = 0;
    for (const int result : *m_results) {
        if (result < 1 || result > m_faces) {
            return false;
        }
        // Each result is already known to lie within 1..m_faces, so the total stays at or below 20
        // * 1000 = 20000. For 2d6, results 3 and 5 match only a sum of 8.
        total += result;
    }
    return total == *m_sum;
}

QString PelorandDiceEmbedData::notation() const
{
    return QString::number(m_count) + QLatin1Char('d') + QString::number(m_faces);
}

PelorandDiceEmbedData::ProtocolAttributes PelorandDiceEmbedData::toProtocolAttributes() const
{
    ProtocolAttributes attributes{
        {QStringLiteral("version"), QString::number(m_version)},
        {QStringLiteral("count"), QString::number(m_count)},
        {QStringLiteral("faces"), QString::number(m_faces)},
    };
    // An empty list is left out, since blank results read back as none anyway.
    if (m_results && !m_results->isEmpty()) {
        QStringList pieces;
        for (const int result : *m_results) {
            pieces.append(QString::number(result));
        }
        attributes.emplace_back(QStringLiteral("results"), pieces.join(QLatin1Char(',')));
    }
    if (m_sum) {
        attributes.emplace_back(QStringLiteral("sum"), QString::number(*m_sum));
    }
    return attributes;
}

// Two six-sided dice showing 3 and 5 give version="1" count="2" faces="6" results="3,5" sum="8".
// The values hold only digits, commas and minus signs, so they need no escaping inside the quotes.
QString PelorandDiceEmbedData::toProtocolString() const
{
    QString tag = QStringLiteral("<dice");
    for (const auto& [name, value] : toProtocolAttributes()) {
        tag += QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
    }
    return tag + QStringLiteral("></dice>");
}
