#pragma once

#include "app/launch_app.h"
#include "userdata/in_memory_preferences_store.h"

#include "support/fake_forum_fixture.h"

#include <QTemporaryDir>

#include <memory>

// Options that start the whole program against the fake forum in a test: preferences in memory,
// the database in the given folder and the statistics question declined.
inline LaunchOptions testLaunchOptions(const FakeForumFixture& forum, const QTemporaryDir& dir)
{
    LaunchOptions options;
    options.endpoints = forum.endpoints();
    options.preferences = std::make_shared<InMemoryPreferencesStore>();
    options.databasePath = dir.filePath(QStringLiteral("db.sqlite"));
    options.consentOverride = []() -> QCoro::Task<std::optional<bool>> { co_return false; };
    return options;
}
