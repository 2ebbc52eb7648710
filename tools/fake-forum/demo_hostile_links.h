#pragma once

#include "support/thread_page_builder.h"

#include <QList>
#include <QString>

// A thread that tries to mislead its readers and reach into their own machines: a title and
// author names holding control characters, line separators and direction overrides, links to
// Windows shares and drive paths, and pictures, an avatar and a video poster on loopback,
// link-local, private and "localhost" addresses in several spellings. Among them stand good
// pictures and links of the demo forum, to compare with.
QList<FakeThread> demoHostileLinkThreads(const QString& domain);
