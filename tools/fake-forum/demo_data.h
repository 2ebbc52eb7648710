#pragma once

#include <QString>

class FakeForumServer;

// The forum content served by the demo program.
void registerDemoData(FakeForumServer& server, const QString& domain);
