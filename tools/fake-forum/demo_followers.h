#pragma once

#include <QString>

struct FakeFollowerState;

// The demo account's follower reminders: 45 over three pages of 15, the first 7 new, every
// third one a mutual follow, one without an avatar and one without a time label, followed from
// minutes to months ago.
void fillDemoFollowers(FakeFollowerState& state, const QString& domain);
