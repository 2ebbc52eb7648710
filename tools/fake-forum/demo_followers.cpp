#include "demo_followers.h"

#include "support/fake_follower_routes.h"

#include <QStringList>

namespace {

// About now, so that the forum's own time texts and the derived times agree roughly.
constexpr qint64 kFollowersNow = 1765000000;

const QStringList kFollowerNames = {
    QStringLiteral("晨雾里的猫"),  QStringLiteral("北岸灯塔"), QStringLiteral("小满"),
    QStringLiteral("风吹麦浪"),    QStringLiteral("拾光者"),   QStringLiteral("青柠汽水"),
    QStringLiteral("夜航船"),      QStringLiteral("阿澈"),     QStringLiteral("山海有信"),
    QStringLiteral("Nightingale"), QStringLiteral("木子李"),   QStringLiteral("星河滚烫"),
    QStringLiteral("半糖主义"),    QStringLiteral("听雨"),     QStringLiteral("一只企鹅"),
};

// The forum's own short time text for a time this many seconds ago.
QString timeLabel(qint64 ago)
{
    if (ago < 3600) {
        return QString::number(std::max<qint64>(1, ago / 60)) + QStringLiteral("分钟前");
    }
    if (ago < 86400) {
        return QString::number(ago / 3600) + QStringLiteral("小时前");
    }
    if (ago < 30 * 86400) {
        return QString::number(ago / 86400) + QStringLiteral("天前");
    }
    return QString::number(ago / (30 * 86400)) + QStringLiteral("个月前");
}

} // namespace

void fillDemoFollowers(FakeFollowerState& state, const QString& domain)
{
    state.reminders.clear();
    state.newCount = 7;
    state.pageSize = 15;
    for (int i = 0; i < 45; ++i) {
        // Minutes apart at first, then hours, days and months.
        const qint64 ago = i < 7 ? 300 + i * 900 : i < 20 ? (i - 5) * 7200 : (i - 18) * 86400 * 4;
        const qint64 id = 880001 + i;
        const QString name = kFollowerNames.at(i % kFollowerNames.size()) +
                             (i < kFollowerNames.size() ? QString() : QString::number(i));
        const QString avatar =
            i == 4 ? QString()
                   : QStringLiteral("http://img.%1/gift-givers/%2.png").arg(domain).arg(i + 1);
        const QString label = i == 9 ? QStringLiteral("  ") : timeLabel(ago);
        state.reminders.append(
            FakeFollowerState::reminder(id, kFollowersNow - ago, name, i % 3 == 1, avatar, label));
    }
}
