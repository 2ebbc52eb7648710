#include "support/runner/test_registry.h"

#include "utils/joined_thread.h"

#include <QCoreApplication>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::map<std::string, testRegistry::Runner>& runners()
{
    static std::map<std::string, testRegistry::Runner> all;
    return all;
}

std::string baseName(const char* file)
{
    std::string name(file);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

// Set by a run without an application object, whose global thread pool nothing else ends.
bool endGlobalThreadPoolAfterTheRun = false;

// The names of this process's threads, the calling one included.
std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) {
        return names;
    }
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::string name = "?";
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
        if (FILE* comm = std::fopen(path.c_str(), "r")) {
            char buffer[32] = {};
            if (std::fgets(buffer, sizeof buffer, comm)) {
                name = buffer;
                if (!name.empty() && name.back() == '\n') {
                    name.pop_back();
                }
            }
            std::fclose(comm);
        }
        names.push_back(std::move(name));
    }
    ::closedir(tasks);
    return names;
}

// Threads that Qt starts and ends in its own global clean-up (the host-name lookups' pool, the
// network managers' threads) are only waited for by Qt's waits, which return while the system
// thread still runs its last steps; the leak checker, which stops every thread at exit, crashes
// on one in flight ("Tracer caught signal 11"). Registered before any of Qt's globals exist, this
// runs after their clean-up and before the leak check, and waits until the main thread is the
// only one left (a hang guard ends the wait after 30 s, and says so). Without the leak checker
// there is nothing to wait for.
// Whether the leak checker runs at exit (the sanitized build, unless the test's environment turns
// it off).
bool leakCheckRuns()
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr bool sanitized = true;
#else
    constexpr bool sanitized = false;
#endif
#else
    constexpr bool sanitized = false;
#endif
    const char* options = std::getenv("ASAN_OPTIONS");
    return sanitized && !(options && std::strstr(options, "detect_leaks=0"));
}

void awaitTheLastThreads()
{
    if (!leakCheckRuns()) {
        return;
    }
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (threadNames().size() > 1) {
        if (std::chrono::steady_clock::now() > giveUp) {
            std::string names;
            for (const std::string& name : threadNames()) {
                names += ' ' + name;
            }
            std::fprintf(stderr, "Threads still ran at exit:%s\n", names.c_str());
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

int run(testRegistry::Runner runner, int argc, char* argv[])
{
    const int result = runner(argc, argv);
    if (std::exchange(endGlobalThreadPoolAfterTheRun, false)) {
        endThreadPool(*QThreadPool::globalInstance());
    }
    return result;
}

} // namespace

void testRegistry::endThreadsWithTheRun()
{
    if (QCoreApplication::instance()) {
        endGlobalThreadPoolWithApplication();
    } else {
        endGlobalThreadPoolAfterTheRun = true;
    }
}

testRegistry::LeftOverEventsAtTheEnd::~LeftOverEventsAtTheEnd()
{
    finishLeftOverEvents();
}

bool testRegistry::add(const char* file, Runner runner)
{
    return runners().emplace(baseName(file), runner).second;
}

// "<executable> test_x [QtTest arguments]" runs the class of test_x.cpp; "<executable>" alone
// runs every class, one after the other; "<executable> --list" names them.
int main(int argc, char* argv[])
{
    std::atexit(awaitTheLastThreads);
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& [name, runner] : runners()) {
            std::printf("%s\n", name.c_str());
        }
        return 0;
    }
    if (argc > 1 && argv[1][0] != '-') {
        const auto found = runners().find(argv[1]);
        if (found == runners().end()) {
            std::fprintf(stderr, "No test class for \"%s\"; --list names them.\n", argv[1]);
            return 2;
        }
        std::vector<char*> arguments(argv, argv + argc);
        arguments.erase(arguments.begin() + 1);
        return run(found->second, int(arguments.size()), arguments.data());
    }
    int failures = 0;
    for (const auto& [name, runner] : runners()) {
        failures += run(runner, argc, argv) != 0 ? 1 : 0;
    }
    return failures;
}
