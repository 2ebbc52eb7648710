#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared by every fuzz target: the inputs as Qt values, the application object some readers
// need, and the time bound per input.

// Defined here: runs the target's runTarget, and runs an input once more when it was slower
// than a bound, so that only an input that is slow twice counts (a busy machine, or the
// sanitizers' own work, can make any single run slow).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// One input; each target defines it.
int runTarget(const std::uint8_t* data, std::size_t size);

// The input bytes, without a copy (valid during the call).
QByteArray bytes(const std::uint8_t* data, std::size_t size);
// The input bytes read as UTF-8, as the program reads answers (invalid sequences replaced).
QString text(const std::uint8_t* data, std::size_t size);

// Offscreen, quiet logging, the slowest-input report; done by the two functions below, and
// to be called once by a target that creates its own application object first.
void prepareEnvironment();

// Creates the application object once: a QCoreApplication, or a QGuiApplication for readers
// that decode pictures. Offscreen, without a display.
void ensureCoreApplication();
void ensureGuiApplication();

// Stops the process with a message; a fuzzer reports it as a crash.
[[noreturn]] void fail(const char* target, const QString& message);

// Measures one input in CPU time of the calling thread (the readers work on the caller's
// thread; wall time on a busy machine also counts the time others run). With
// PELORAND_FUZZ_STRICT_TIME=1, an input that takes longer than the bound twice in a row aborts
// with a message (only then: a replay under a sanitizer build of another compiler must not
// flake). The slowest
// input is printed at exit when PELORAND_FUZZ_SLOWEST=1. The first input of a process is not
// measured: it also pays for the set-up done once.
class TimeBound {
public:
    TimeBound(const char* target, int boundMs);
    ~TimeBound();

    TimeBound(const TimeBound&) = delete;
    TimeBound& operator=(const TimeBound&) = delete;

private:
    const char* m_target;
    int m_boundMs;
    double m_startMs;
};

// The bounds the readers promise, per input of up to kBoundInputBytes; a reader works in time
// linear in its input, so a larger input gets the bound in proportion (a 64 KB page four times
// the bound), which still catches work that grows faster than the input.
inline constexpr int kReaderBoundMs = 100;
inline constexpr int kRenderBoundMs = 250;
inline constexpr std::size_t kBoundInputBytes = 16 * 1024;

inline double boundScale(std::size_t inputSize)
{
    return inputSize <= kBoundInputBytes ? 1.0 : double(inputSize) / double(kBoundInputBytes);
}

} // namespace fuzz
