#include "services/thread/reply_light_record_service.h"

#include "data/local/reply_light_record_dao.h"
#include "utils/text_rules.h"

QCoro::Task<QSet<QString>>
ReplyLightRecordService::findThreadLightedPids(std::optional<QString> actorKey, QStringList pids,
                                               QString tid)
{
    const std::optional<QString> key = text::trimOrAbsent(actorKey);
    if (!key) {
        co_return QSet<QString>();
    }
    auto finding = m_dao.findLightedPids(*key, std::move(tid), std::move(pids));
    co_return co_await std::move(finding);
}

QCoro::Task<> ReplyLightRecordService::markLighted(QString actorKey, QString pid, QString tid)
{
    auto marking = m_dao.markLighted(std::move(actorKey), std::move(tid), std::move(pid));
    co_await std::move(marking);
}

QCoro::Task<> ReplyLightRecordService::unmarkLighted(QString actorKey, QString pid, QString tid)
{
    auto unmarking = m_dao.unmarkLighted(std::move(actorKey), std::move(tid), std::move(pid));
    co_await std::move(unmarking);
}
