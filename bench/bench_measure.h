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

// Prints the load times and the memory each adds, and their ratios; Pelorand's memory is given
// for the page alone and with what its first build set up.
void printSideBySide(double pelorandMs, double pelorandPageMib, double pelorandWithWarmUpMib,
                     double chromiumMs, double chromiumMib);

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

// Milliseconds from handing the HTML to the page until the page is loaded and laid out (script
// can read the body's height); pictures the page loads count as part of the load.
double chromiumLoadMs(QWebEnginePage& page, const QString& html, const QUrl& baseUrl);

// Puts the caret where the script says, then types count times the character with the editing
// command insertText, each followed by a forced layout (script reads the body's height). The
// milliseconds of each keystroke, timed inside the page.
std::vector<double> chromiumKeystrokesMs(QWebEnginePage& page, const QString& placeCaretScript,
                                         int count, const QString& character = QStringLiteral("a"));

} // namespace benchMeasure
