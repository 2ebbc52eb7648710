/*
 * Maps the user home's enum values to fixed text through one stateless overload per enum. The last
 * return of each overload also serves one named value, so a number outside the enum still gets
 * text.
 */
#include "models/user_home/user_home_enums.h"

QString toText(ThreadListType value)
{
    return value == ThreadListType::post ? QStringLiteral("ThreadListType.post")
                                         : QStringLiteral("ThreadListType.recommend");
}

QString toText(FollowStatus value)
{
    // With no default label, a compiler that checks enum switches can warn when a new value is
    // added; unhandled, it would read as FollowStatus.self.
    switch (value) {
    case FollowStatus::following:
        return QStringLiteral("FollowStatus.following");
    case FollowStatus::notFollowed:
        return QStringLiteral("FollowStatus.notFollowed");
    case FollowStatus::self:
        break;
    }
    return QStringLiteral("FollowStatus.self");
}

QString toText(Gender value)
{
    switch (value) {
    case Gender::female:
        return QStringLiteral("Gender.female");
    case Gender::male:
        return QStringLiteral("Gender.male");
    case Gender::unknown:
        break;
    }
    return QStringLiteral("Gender.unknown");
}

QString toText(DisplayStatus value)
{
    switch (value) {
    case DisplayStatus::threads:
        return QStringLiteral("DisplayStatus.threads");
    case DisplayStatus::replies:
        return QStringLiteral("DisplayStatus.replies");
    case DisplayStatus::recommends:
        break;
    }
    return QStringLiteral("DisplayStatus.recommends");
}
