#pragma once

#include "support/thread_page_builder.h"

#include <QList>
#include <QString>

class FakeForumServer;

// The demo threads: the board's threads (topic 788) and one of another board. Images and
// avatars point at "img.<domain>", where registerDemoThreads draws them on request.
const QList<FakeThread>& demoThreads(const QString& domain);

// The demo forum's people, by index (wrapping around), with avatars on "img.<domain>".
FakeThreadAuthor demoAuthor(const QString& domain, int index);
int demoUserCount();

// Serves the demo threads' pages, their sub-replies and the generated images.
void registerDemoThreads(FakeForumServer& server, const QString& domain);
