#pragma once

#include "support/fake_composer_routes.h"
#include "support/thread_page_builder.h"

#include <QList>
#include <QString>

#include <memory>

class FakeForumServer;
struct FakeThreadListState;

// The demo account as the author of what it writes.
FakeThreadAuthor demoAccountAuthor(const QString& domain);

// The demo account's own threads as the forum holds them before any edit: two written by the
// program's own exporters, one by the forum's web editor and one by an older client.
QList<FakeComposerState::Thread> demoOwnedThreads(const QString& domain);

// Shows what the demo account sends through the composer in the board's list and on thread
// pages, and starts it with two threads of its own (written by the program's own exporters),
// so that their pages offer the owner's actions, editing among them. A thread whose title holds
// "敏感词" is refused.
void registerDemoOwnedThreads(FakeForumServer& server, const QString& domain,
                              const std::shared_ptr<FakeComposerState>& composer,
                              const std::shared_ptr<FakeThreadListState>& list);
