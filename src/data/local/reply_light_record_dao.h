#pragma once

#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

class ReplyLightRecordsTable;

// The replies each actor has lit from this program, per thread.
class ReplyLightRecordDao {
public:
    explicit ReplyLightRecordDao(ReplyLightRecordsTable& table,
                                 const Clock& clock = Clock::system());

    // The given pids that the actor has lit in the thread. Texts are trimmed, empty and repeated
    // pids dropped; a blank actor key or tid, or no pid left, answers the empty set without
    // touching the database.
    QCoro::Task<QSet<QString>> findLightedPids(QString actorKey, QString tid, QStringList pids);

    // Records a light now; an existing row keeps its first time and gets the new update time.
    // Does nothing when a text is blank.
    QCoro::Task<> markLighted(QString actorKey, QString tid, QString pid);

    // Removes the record, if any. Does nothing when a text is blank.
    QCoro::Task<> unmarkLighted(QString actorKey, QString tid, QString pid);

private:
    ReplyLightRecordsTable& m_table;
    const Clock& m_clock;
};
