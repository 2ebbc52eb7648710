#pragma once

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A badge of a search hit.
struct ResultBadge {
    QString name;
    // As the forum writes it, for example "#ff6600".
    QString color;

    // Throws JsonFormatException when a member is missing or not a string.
    static ResultBadge fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const ResultBadge& other) const = default;
};

// One hit of the forum's thread search, read strictly from the search page's data. Members
// without a use here are held so that toJson gives them back.
struct SingleResult {
    static constexpr qint64 boardFid = 788;

    QString id;
    double score = 0;
    qint64 scorePersonCount = 0;
    qint64 show = 0;
    QString moduleScore;
    std::optional<QString> schemaDesc;
    qint64 reason = 0;
    std::optional<QString> reasonDesc;
    std::optional<QString> highLightValue;
    // The forum's own wording of the post time.
    QString addTimeDisplay;
    QString lastPostTime;
    // "replies" and "lights" as sent, decimal texts.
    QString repliesText;
    QString lightsText;
    QString recNum;
    QString puid;
    QString username;
    QString header;
    // HTML snippets with the forum's highlight markup.
    QString title;
    std::optional<QString> content;
    QString isMovie;
    bool movie = false;
    std::optional<QString> img;
    std::optional<QList<ResultBadge>> badge;
    bool pic = false;
    QString isPic;
    QString picture;
    QString link;
    QString schema;
    QString isNews;
    std::optional<QString> basicScore;
    std::optional<QString> ctrScore;
    double opensearchFinalScore = 0;
    std::optional<QString> finalScore;
    QString textRelevanceScore;
    QString ctrModelScore;
    std::optional<QString> ctr;
    std::optional<QString> hotComment;
    std::optional<QString> hotCommentSchema;
    qint64 listens = 0;
    std::optional<QString> podcastInfo;
    std::optional<QString> attrValue;
    QString rec;
    QString displayType;
    QString itemid;
    QString itemType;
    std::optional<QString> extra;
    std::optional<QString> highLight;
    std::optional<QString> wikiId;
    std::optional<QString> wikiCategoryId;
    // Seconds since the Unix epoch, decimal text.
    QString addtime;
    // The board of the thread, decimal text.
    QString fid;
    QString forumName;

    // Throws JsonFormatException when a required member is missing or any member is of the
    // wrong kind.
    static SingleResult fromJson(const Json& json);
    // The 52 keys in the forum's order and names; none as null.
    Json toJson() const;

    // The counts as numbers; 0 when the text is not a decimal integer.
    qint64 replies() const;
    qint64 lights() const;
    qint64 recommends() const;
    // Local time of "addtime"; the Unix epoch when it is not a decimal integer in range.
    QDateTime postTime() const;
    // The post time only when "addtime" is a decimal integer of seconds after the epoch and in
    // range; none otherwise.
    std::optional<QDateTime> validPostTime() const;
    // The hit belongs to this program's board.
    bool fidCorrect() const;
    // The id as the thread route takes it, trimmed; none when it is not a digit text.
    std::optional<QString> openableTid() const;

    bool operator==(const SingleResult& other) const = default;
};
