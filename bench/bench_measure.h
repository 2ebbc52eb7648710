#pragma once

#include <QEventLoop>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QApplication;
class QWebEnginePage;

// Measuring helpers shared by the benchmarks that run widgets and the web engine.
namespace benchMeasure {

// Before the application exists: offscreen unless QT_QPA_PLATFORM says otherwise, and the
// shared OpenGL contexts the web engine needs.
void prepareApplication();
// Once it exists: the program's carried fonts and its light theme.
void styleApplication(QApplication& app);

// Proportional set size (PSS) in KiB of this process and every process started under it
// (the web engine's helpers), after freed memory went back to the system.
qint64 treePssKib();

// The upper median.
double median(std::vector<double> values);
// The value below which the given share (0..1) of the values lie, by nearest rank.
double percentile(std::vector<double> values, double share);

// What one side did in a measurement: until when its clock ran and the work it did by then.
struct SideWork {
    QString endPoint;
    QString work;
};

// Prints the load times and the memory each adds, each side with its end point and its work,
// and the ratios when both did the same work; Pelorand's memory is given for the page alone and
// with what its first build set up.
void printSideBySide(double pelorandMs, double pelorandPageMib, double pelorandWithWarmUpMib,
                     const SideWork& pelorandWork, double chromiumMs, double chromiumMib,
                     const SideWork& chromiumWork, bool equalWork);

// What the program's event loop does between two events: deleteLater() objects go. A
// benchmark's own loop (processEvents() outside of exec()) never deletes them by itself, so
// that every card a list drops would stay alive as a hidden window.
void runDeferredDeletes();
// Lets posted events and the events they cause run, deferred deletions included.
void settle();
// Runs events until done() holds or the milliseconds pass; whether done() holds at the end.
// WaitForMoreEvents among the flags sleeps between events instead of polling (for benchmarks
// that count the UI thread's CPU time while they wait).
bool waitFor(const std::function<bool()>& done, int ms = 10'000,
             QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Where a Chromium load ends: the page as it opens, or scrolled to its end (a conversation
// opens at its newest message).
enum class ChromiumEnd { top, bottom };

// Milliseconds from handing the HTML to the page until the page is loaded (its pictures
// included), laid out and painted: the page's own script waits for the load event, scrolls as
// asked, and marks the title in the second animation frame after it, which the clock waits
// for (runJavaScript does not wait for a promise, so a script's answer cannot say when a frame
// was painted). The page is loaded from a file, as setHtml() refuses a page whose data:
// address passes 2 MB (900 KB of Chinese text does), with the base address given for its links;
// the file may reach the network. A page that did not load prints why and gives NaN.
double chromiumLoadMs(QWebEnginePage& page, const QString& html, const QUrl& baseUrl,
                      ChromiumEnd end = ChromiumEnd::top);

// Puts the caret where the script says, then types count times the character with the editing
// command insertText, each followed by a forced layout (script reads the body's height). The
// milliseconds of each keystroke, timed inside the page.
std::vector<double> chromiumKeystrokesMs(QWebEnginePage& page, const QString& placeCaretScript,
                                         int count, const QString& character = QStringLiteral("a"));

} // namespace benchMeasure
