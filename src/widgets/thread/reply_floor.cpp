#include "widgets/thread/reply_floor.h"

#include <QLabel>
#include <QVBoxLayout>

QString formatCompactCount(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

ReplyFloor::ReplyFloor(AppContext& context, ReplyFloorConfig config, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_config(std::move(config))
{
    setObjectName(m_config.cardKeyPrefix + QLatin1Char('-') + m_config.reply.pid);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(m_config.reply.meta.author.puname, this));
}

ReplyFloor::~ReplyFloor() = default;

void ReplyFloor::setConfig(ReplyFloorConfig config)
{
    m_config = std::move(config);
}
