/*
 * Gives benchmarks their measurements: memory read from /proc, event pumping with a time limit,
 * and load and keystroke times taken from a web engine page. The setup functions run around the
 * creation of the application, one before and one after it. Widgets and the web engine share this
 * thread's event loop, so waiting here means pumping events, and deferred deletions are run by
 * hand along the way. A page load is timed by a script put into the HTML, which reports back
 * through the page title, while keystrokes are timed by a script whose return value carries the
 * numbers.
 */
#include "bench_measure.h"

#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/theme_applier.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <malloc.h>

namespace benchMeasure {

// Must run before the QApplication is constructed: Qt picks its platform plugin there, and the
// context sharing attribute has no effect if set later.
void prepareApplication()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void printSideBySide(double pelorandMs, double pelorandPageMib, double pelorandWithWarmUpMib,
                     const SideWork& pelorandWork, double chromiumMs, double chromiumMib,
                     const SideWork& chromiumWork, bool equalWork)
{
    std::printf("  Pelorand %8.2f ms   to %s; %s\n", pelorandMs, qPrintable(pelorandWork.endPoint),
                qPrintable(pelorandWork.work));
    std::printf("           memory added %6.1f MiB by the page, %6.1f MiB with the first build\n",
                pelorandPageMib, pelorandWithWarmUpMib);
    std::printf("  Chromium %8.2f ms   to %s; %s\n", chromiumMs, qPrintable(chromiumWork.endPoint),
                qPrintable(chromiumWork.work));
    std::printf("           memory added %6.1f MiB (web engine and page)\n", chromiumMib);
    // The memory divisor is held at 0.1 MiB or more, as a difference between two readings can come
    // out zero or negative: 12 MiB against 0 prints as 120.0x.
    if (equalWork) {
        std::printf("  Chromium / Pelorand, equal work: time %.2fx, memory %.1fx (against the "
                    "first build)\n",
                    chromiumMs / pelorandMs, chromiumMib / std::max(0.1, pelorandWithWarmUpMib));
    } else {
        std::printf("  no ratio: the two sides did not do the same work\n");
    }
}

void styleApplication(QApplication& app)
{
    appFonts::registerCarriedFonts();
    applyAppTheme(
        app, std::make_shared<const AppTheme>(buildAppTheme(AppThemeInput(), Brightness::light)));
}

namespace {

// Gives 0 for a process that has ended or may not be read, so that it adds nothing to the sum.
qint64 pssKib(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // Files under /proc report a size of 0, so the text is read whole before it is split. The
    // colon in the prefix keeps out lines such as "Pss_Anon:"; "Pss:    1234 kB" gives 1234.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:")) {
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

} // namespace

// Works in two passes: the first maps every readable process to its parent, the second walks up
// from each one and counts it if the walk meets this process. Grandchildren are found this way
// too, as long as their parents are still in the map.
qint64 treePssKib()
{
    // Freed memory goes back to the system first, so that only live memory counts.
    malloc_trim(0);
    QHash<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // The process name stands in parentheses and may itself hold spaces or a ')', so the
        // fields are counted from the last one. In "42 (a b) S 17 ..." the rest is "S 17 ...", and
        // field 1 is the parent, 17.
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        parents.insert(pid, fields.value(1).toLongLong());
    }
    const qint64 self = QCoreApplication::applicationPid();
    qint64 total = 0;
    for (auto it = parents.constBegin(); it != parents.constEnd(); ++it) {
        qint64 pid = it.key();
        // Depth 0 is the process itself, so this one is counted as well. A parent missing from the
        // map reads as 0 and ends the walk, and the limit of 16 ends it even if reused process ids
        // form a ring.
        for (int depth = 0; depth < 16 && pid > 1; ++depth) {
            if (pid == self) {
                total += pssKib(it.key());
                break;
            }
            pid = parents.value(pid, 0);
        }
    }
    return total;
}

void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void settle()
{
    // Each turn handles what the one before it posted; the deletions come last, so events they
    // post wait for the next call.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    runDeferredDeletes();
}

// The condition is tested before any event runs, so one that already holds returns at once. The
// limit is looked at between turns: a handler that runs long can overshoot it.
bool waitFor(const std::function<bool()>& done, int ms, QEventLoop::ProcessEventsFlags flags)
{
    QElapsedTimer limit;
    limit.start();
    if (flags.testFlag(QEventLoop::WaitForMoreEvents)) {
        // processEvents() with a time limit drops WaitForMoreEvents and polls: one event at a
        // time instead, the loop sleeping in between, and a timer that wakes it now and then so
        // that the limit holds.
        QTimer wake;
        wake.start(5);
        while (!done() && limit.elapsed() < ms) {
            QCoreApplication::processEvents(flags);
            runDeferredDeletes();
        }
        return done();
    }
    while (!done() && limit.elapsed() < ms) {
        QCoreApplication::processEvents(flags, 1);
        runDeferredDeletes();
    }
    return done();
}

namespace {

// The page with its base address and the script that marks the second frame after the load.
QString paintedPage(const QString& html, const QUrl& baseUrl, ChromiumEnd end)
{
    const QString scroll =
        end == ChromiumEnd::bottom
            ? QStringLiteral("scrollTo(0, document.documentElement.scrollHeight);")
            : QString();
    // Both values go in with a single arg() call, so that percent escapes in the encoded address,
    // such as %20, are not taken for place marks. The base element comes first because it must
    // precede the relative links it resolves.
    const QString head =
        QStringLiteral("<base href=\"%1\"><script>addEventListener('load', () => {%2"
                       "requestAnimationFrame(() => requestAnimationFrame(() => {"
                       "document.title = 'painted ' + location.search; }));});</script>")
            .arg(baseUrl.toString(QUrl::FullyEncoded).toHtmlEscaped(), scroll);
    // Only a bare "<head>" matches, in either case, and 6 is its length; for other pages a head is
    // put in front.
    const qsizetype at = html.indexOf(QLatin1String("<head>"), 0, Qt::CaseInsensitive);
    if (at < 0) {
        return QStringLiteral("<head>") + head + QStringLiteral("</head>") + html;
    }
    QString page = html;
    page.insert(at + 6, head);
    return page;
}

} // namespace

double chromiumLoadMs(QWebEnginePage& page, const QString& html, const QUrl& baseUrl,
                      ChromiumEnd end)
{
    // The running number makes each load's title its own: the third load has the query "load=3"
    // and waits for "painted ?load=3", so a late title from the second cannot stop its clock.
    static int loads = 0;
    const QString run = QStringLiteral("?load=%1").arg(++loads);
    const QString path = QDir::temp().filePath(
        QStringLiteral("pelorand-bench-%1.html").arg(QCoreApplication::applicationPid()));
    {
        // The inner scope closes the file, which flushes it, before the page reads it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(paintedPage(html, baseUrl, end).toUtf8()) < 0) {
            std::fprintf(stderr, "could not write the page for Chromium to %s\n", qPrintable(path));
            return std::nan("");
        }
    }
    page.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    QUrl url = QUrl::fromLocalFile(path);
    url.setQuery(run.mid(1));
    const QString painted = QStringLiteral("painted ") + run;
    QElapsedTimer clock;
    QEventLoop loop;
    double elapsed = std::nan("");
    bool failed = false;
    const auto titled =
        QObject::connect(&page, &QWebEnginePage::titleChanged, &loop, [&](const QString& title) {
            // The title can change for other reasons, such as the document's own title element, so
            // the exact text is required.
            if (title == painted) {
                elapsed = double(clock.nsecsElapsed()) / 1e6;
                loop.quit();
            }
        });
    const auto finished =
        QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
            if (!ok) {
                failed = true;
                loop.quit();
            }
        });
    clock.start();
    page.load(url);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(titled);
    QObject::disconnect(finished);
    QFile::remove(path);
    // If the 60 seconds pass with neither signal, elapsed is still NaN, which tells a missing
    // paint from a failed load.
    if (failed || std::isnan(elapsed)) {
        std::fprintf(stderr, "Chromium did not %s the page of %lld bytes\n",
                     failed ? "load" : "paint", static_cast<long long>(html.toUtf8().size()));
        return std::nan("");
    }
    return elapsed;
}

std::vector<double> chromiumKeystrokesMs(QWebEnginePage& page, const QString& placeCaretScript,
                                         int count, const QString& character)
{
    // The arg() calls run one after another, so the caret script must hold no place marks like %2.
    // The character lands between single quotes unescaped: a quote or backslash has to arrive
    // already escaped. Reading offsetHeight forces the layout inside the timed span, which the
    // browser would otherwise put off.
    const QString script = QStringLiteral("(function () {\n%1\n"
                                          "  const times = [];\n"
                                          "  for (let i = 0; i < %2; ++i) {\n"
                                          "    const start = performance.now();\n"
                                          "    document.execCommand('insertText', false, %3);\n"
                                          "    void document.body.offsetHeight;\n"
                                          "    times.push(performance.now() - start);\n"
                                          "  }\n"
                                          "  return times;\n"
                                          "})()")
                               .arg(placeCaretScript)
                               .arg(count)
                               .arg(QStringLiteral("'") + character + QStringLiteral("'"));
    std::vector<double> times;
    QEventLoop loop;
    page.runJavaScript(script, [&](const QVariant& result) {
        // A script that throws yields no list, and the result stays empty.
        for (const QVariant& value : result.toList()) {
            times.push_back(value.toDouble());
        }
        loop.quit();
    });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    return times;
}

} // namespace benchMeasure
