#pragma once

#include <QString>
#include <QStringList>

struct ThreadDetail;
class ThreadDetailViewModel;

// What the thread page derives from its view model and the page it shows.
namespace threadPageValues {

// Whose posts the author filter shows: "楼主 " and the main post author's name when it shows
// only them; the main post author's name without a filter; else the name of the first reply on
// the page by the filtered author, or "指定用户". Empty without a page.
QString resolveActiveFilterLabel(const ThreadDetailViewModel& viewModel);
// The page's reply pids in order, then on page 1 the lighted ones; each once.
QStringList trackedReplyPids(const ThreadDetail& detail);
bool showLightedSection(const ThreadDetail& detail);
// Where the replies begin, on page 1 with lighted replies or replies.
bool showRepliesAnchor(const ThreadDetail& detail);

} // namespace threadPageValues
