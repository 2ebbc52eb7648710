#pragma once

#include "support/thread_page_builder.h"

#include <QList>
#include <QString>

// A thread whose main post holds hundreds of small pictures inside its text, to watch them load
// near the screen only and go again far from it, with replies whose videos stand on loopback
// and link-local addresses, to watch the player refuse them.
QList<FakeThread> demoInlinePictureThreads(const QString& domain);
