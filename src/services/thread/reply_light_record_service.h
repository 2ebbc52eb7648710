#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class ReplyLightRecordDao;

// The replies the current user has lit from this program, kept per actor key and thread in the
// local database. Database errors reach the caller.
class ReplyLightRecordService {
public:
    explicit ReplyLightRecordService(ReplyLightRecordDao& dao)
        : m_dao(dao)
    {}

    // The given replies of the thread that the actor has lit; a missing or blank actor key
    // answers the empty set without touching the database.
    QCoro::Task<QSet<QString>> findThreadLightedPids(std::optional<QString> actorKey,
                                                     QStringList pids, QString tid);
    QCoro::Task<> markLighted(QString actorKey, QString pid, QString tid);
    QCoro::Task<> unmarkLighted(QString actorKey, QString pid, QString tid);

private:
    ReplyLightRecordDao& m_dao;
};
