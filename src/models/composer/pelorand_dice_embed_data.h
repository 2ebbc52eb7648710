#pragma once

#include "utils/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// A dice roll request of a post and, once rolled, its results. Construction clamps count to
// 1..20, faces to 2..1000 and a version below 1 to 1.
class PelorandDiceEmbedData {
public:
    // The dice element's attributes in their written order.
    using ProtocolAttributes = std::vector<std::pair<QString, QString>>;

    // A dice element whose attributes cannot be read.
    class FormatException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit PelorandDiceEmbedData(int count = 1, int faces = 6,
                                   std::optional<QList<int>> results = std::nullopt,
                                   std::optional<int> sum = std::nullopt, int version = 1);

    static PelorandDiceEmbedData initial() { return PelorandDiceEmbedData(); }

    int count() const { return m_count; }
    int faces() const { return m_faces; }
    const std::optional<QList<int>>& results() const { return m_results; }
    std::optional<int> sum() const { return m_sum; }
    int version() const { return m_version; }

    static PelorandDiceEmbedData fromJson(const Json& value);
    // Throws embed_json::DecodeError for a text that is not a JSON object.
    static PelorandDiceEmbedData fromJsonString(const QString& text);
    Json toJson() const;
    QString toJsonString() const;

    // Count and faces: none keeps. Results and sum: none keeps, a held none clears. The version
    // stays, and the copy is clamped again.
    struct CopyWith {
        std::optional<int> count;
        std::optional<int> faces;
        std::optional<std::optional<QList<int>>> results;
        std::optional<std::optional<int>> sum;
    };
    PelorandDiceEmbedData copyWith(const CopyWith& changes) const;

    // Throws FormatException with one of the three protocol messages.
    static PelorandDiceEmbedData fromProtocolAttributes(const QMap<QString, QString>& attributes);
    static std::optional<PelorandDiceEmbedData>
    tryFromProtocolAttributes(const QMap<QString, QString>& attributes);

    // Results and sum present, one result per die, each within 1..faces, and the sum adds up.
    bool hasRolledResults() const;
    QString notation() const;
    ProtocolAttributes toProtocolAttributes() const;
    QString toProtocolString() const;

    friend bool operator==(const PelorandDiceEmbedData&, const PelorandDiceEmbedData&) = default;

private:
    int m_count;
    int m_faces;
    std::optional<QList<int>> m_results;
    std::optional<int> m_sum;
    int m_version;
};
