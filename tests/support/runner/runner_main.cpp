#include "support/runner/test_registry.h"

#include "utils/joined_thread.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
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
