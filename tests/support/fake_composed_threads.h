#pragma once

#include "support/thread_page_builder.h"

#include <QString>

#include <memory>

class FakeForumServer;
struct FakeComposerState;
struct FakeThreadListState;

// The thread page of a thread the composer sent: its post HTML as the main post, its replies
// as the floors after it, in the order they were sent.
FakeThread composedThread(const FakeComposerState& composer, const QString& tid,
                          const FakeThreadAuthor& author);

// Shows what the composer sends where readers look, as the forum does: a created thread heads
// the board's list and the search (when a list is given) and gets a thread page on "bbs." +
// domain beside its edit page; an edit replaces all three; a reply becomes the thread's last
// floor. Every kept thread
// and reply is the given author's. Thread pages answer the tids the composer routes hand out
// (93000001 on); those it does not keep answer 404.
void serveComposedThreads(FakeForumServer& server, const QString& domain,
                          const std::shared_ptr<FakeComposerState>& composer,
                          const std::shared_ptr<FakeThreadListState>& list,
                          const FakeThreadAuthor& author);
