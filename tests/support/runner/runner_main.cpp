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

// The threads of this process, the calling one included.
int threadCount()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) {
        return 1;
    }
    int count = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    ::closedir(tasks);
    return count;
}

// Threads that Qt starts and ends in its own global clean-up (the host-name lookups' pool, the
// network managers' threads) are only waited for by Qt's waits, which return while the system
// thread still runs its last steps; the leak checker, which stops every thread at exit, crashes
// on one in flight ("Tracer caught signal 11"). Registered before any of Qt's globals exist, this
// runs after their clean-up and before the leak check, and waits until the main thread is the
// only one left (a hang guard ends the wait after 30 s, and says so).
void awaitTheLastThreads()
{
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (threadCount() > 1) {
        if (std::chrono::steady_clock::now() > giveUp) {
            std::fprintf(stderr, "%d threads still ran at exit\n", threadCount() - 1);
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
