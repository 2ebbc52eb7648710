#pragma once

#include "utils/json.h"

#include <QList>
#include <QString>

#include <optional>

// One step of a reply locate: what was decided, when, with its details (a JSON map whose
// values are null, numbers, booleans, texts, lists or maps).
struct ReplyPageLocatorLogStep {
    QString name;
    qint64 atEpochMs = 0;
    Json details = Json::object();

    Json toJson() const;
    // Needs a non-blank name and a time of 0 or more.
    static std::optional<ReplyPageLocatorLogStep> fromJson(const Json& value);

    friend bool operator==(const ReplyPageLocatorLogStep&,
                           const ReplyPageLocatorLogStep&) = default;
};

// One finished locate as the jump log keeps it.
struct ReplyPageLocatorLogRecord {
    QString tid;
    QString pid;
    int probeBudget = 0;
    qint64 startedAtEpochMs = 0;
    qint64 finishedAtEpochMs = 0;
    // The result's resolution type name, or "exception".
    QString outcome;
    std::optional<int> resolvedPage;
    std::optional<bool> shouldNavigate;
    std::optional<int> probesUsed;
    std::optional<QString> resultMessage;
    std::optional<QString> exceptionMessage;
    QList<ReplyPageLocatorLogStep> steps;

    // The twelve keys in their fixed order, absent values as null.
    Json toJson() const;
    // Needs non-blank tid, pid and outcome, a budget above 0, a start of 0 or more and an end
    // not before the start.
    static std::optional<ReplyPageLocatorLogRecord> fromJson(const Json& value);

    friend bool operator==(const ReplyPageLocatorLogRecord&,
                           const ReplyPageLocatorLogRecord&) = default;
};
