#pragma once

#include "models/search/single_result.h"
#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

// The forum's echo of a search request; every member is a text.
struct QueryInfo {
    QString q;
    QString topicId;
    QString sortby;
    QString pageText;

    static QueryInfo fromJson(const Json& json);
    Json toJson() const;

    // The page as a number; 1 when the text is not a decimal integer of at least 1.
    int page() const;

    bool operator==(const QueryInfo& other) const = default;
};

// The hits of one result page and the totals.
struct SearchResultMetaData {
    qint64 count = 0;
    qint64 totalPage = 0;
    QString type;
    std::optional<QString> moreTitle;
    std::optional<QString> moreSchema;
    qint64 hasNextPage = 0;
    QList<SingleResult> data;

    static SearchResultMetaData fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const SearchResultMetaData& other) const = default;
};

// The data of a search page. The readers are strict: a required member that is missing or any
// member of the wrong kind throws JsonFormatException.
struct SearchResults {
    QueryInfo query;
    SearchResultMetaData searchRes;

    static SearchResults fromJson(const Json& json);
    Json toJson() const;

    int currentPage() const { return query.page(); }

    bool operator==(const SearchResults& other) const = default;
};
