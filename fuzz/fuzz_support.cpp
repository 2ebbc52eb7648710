/*
 * Runs a target on each input and supplies what targets share: input conversion, one application
 * object, failure reports and time bounds. The entry point records the input size and calls
 * runTarget, where each TimeBound measures its own scope and reports through the globals below. An
 * exceeded bound only sets a flag; the entry point then runs the input again, and exceeding a
 * bound in that run aborts. This state has no locking, so inputs must run one after another.
 */
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <utility>

namespace fuzz {

namespace {

// Qt keeps references to argc and argv for the application's lifetime, so they cannot be locals.
int g_argc = 1;
char g_name[] = "pelorand_fuzz";
char* g_argv[] = {g_name, nullptr};

double g_slowestMs = 0;
// Set when a measured part of the current run went over its bound.
bool g_overBound = false;
bool g_confirming = false;
// The size of the input being run; the bounds grow with it.
std::size_t g_inputSize = 0;
// Only the pointer is kept and it is read at exit, so a target name must live as long as the
// process, as a string literal does.
const char* g_slowestTarget = nullptr;

// User plus system time: 1 s and 250000 µs give 1250 ms.
double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto ms = [](const timeval& time) {
        return double(time.tv_sec) * 1000.0 + double(time.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

bool strictTime()
{
    return qEnvironmentVariableIntValue("PELORAND_FUZZ_STRICT_TIME") == 1;
}

void printSlowest()
{
    if (g_slowestTarget != nullptr) {
        std::fprintf(stderr, "%s: slowest input %.1f ms\n", g_slowestTarget, g_slowestMs);
    }
}

} // namespace

// Must run before the application object exists, since Qt picks its platform plugin while
// constructing it. Values already set in the environment win.
void prepareEnvironment()
{
    static bool prepared = false;
    if (prepared) {
        return;
    }
    prepared = true;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Readers log what they refuse; a fuzzer feeds millions of refusals.
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES")) {
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false;*.info=false");
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            std::abort();
        }
    });
}

QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

QString text(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

void ensureCoreApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        prepareEnvironment();
        // Never destroyed: what Qt caches for the process (fonts above all) stays reachable
        // instead of being reported as leaked at exit.
        static QCoreApplication* app = new QCoreApplication(g_argc, g_argv);
        (void)app;
    }
}

// Does nothing when any application object exists, even a plain QCoreApplication.
void ensureGuiApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        prepareEnvironment();
        static QGuiApplication* app = new QGuiApplication(g_argc, g_argv);
        (void)app;
    }
}

void fail(const char* target, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", target, qPrintable(message));
    std::fflush(stderr);
    std::abort();
}

TimeBound::TimeBound(const char* target, int boundMs)
    : m_target(target)
    , m_boundMs(boundMs)
    , m_startMs(threadCpuMs())
{
    // A static initializer runs once, so the exit report is registered at most once.
    static const bool reportSlowest = [] {
        const bool report = qEnvironmentVariableIntValue("PELORAND_FUZZ_SLOWEST") == 1;
        if (report) {
            std::atexit(printSlowest);
        }
        return report;
    }();
    (void)reportSlowest;
}

TimeBound::~TimeBound()
{
    const double ms = threadCpuMs() - m_startMs;
    // The first input also pays for what the process sets up once (fonts, tables, caches).
    static bool first = true;
    // Skips only the first bound to end in the process; a second one in the same input is
    // measured.
    if (std::exchange(first, false)) {
        return;
    }
    if (ms > g_slowestMs) {
        g_slowestMs = ms;
        g_slowestTarget = m_target;
    }
    // 64 KB against 100 ms gives 400 ms; 16 KB or less keeps 100 ms.
    const double boundMs = m_boundMs * boundScale(g_inputSize);
    if (ms > boundMs && strictTime()) {
        if (!g_confirming) {
            g_overBound = true;
            return;
        }
        std::fprintf(stderr,
                     "%s: one input of %zu bytes took %.1f ms twice, above its bound of %.0f ms\n",
                     m_target, g_inputSize, ms, boundMs);
        std::fflush(stderr);
        std::abort();
    }
}

} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::g_overBound = false;
    fuzz::g_inputSize = size;
    fuzz::runTarget(data, size);
    if (fuzz::g_overBound) {
        fuzz::g_confirming = true;
        fuzz::runTarget(data, size);
        fuzz::g_confirming = false;
    }
    return 0;
}
