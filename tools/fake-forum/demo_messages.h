#pragma once

#include "support/fake_message_routes.h"

#include <QString>

#include <memory>

class FakeForumServer;

// The demo account's mention feeds and private conversations: a reply feed of 45 items over
// three pages (12 new), a light feed of 30 over two pages, and 25 conversations over three
// pages, one of them 1,000 messages long over 20 days. Every tid and pid of the feeds points at
// a demo thread, so a jump lands.
std::shared_ptr<FakeMessageState> registerDemoMessages(FakeForumServer& server,
                                                       const QString& domain);

// The demo data alone, for the benchmarks and the tests of the demo.
void fillDemoMessages(FakeMessageState& state, const QString& domain);

// The puid of the conversation of 24 messages whose second page fails once.
inline constexpr qint64 demoFailingConversationPuid = 30000004;

// The puid of the long conversation.
inline constexpr qint64 demoLongConversationPuid = 30001000;
