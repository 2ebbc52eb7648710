#pragma once

// The test classes of one folder share one executable. Each test file registers the runner of
// its QtTest class under the file's name; the executable's main runs the class named on its
// command line.
namespace testRegistry {

using Runner = int (*)(int argc, char* argv[]);

// file: the test file's path (__FILE__); its base name without extension is the key.
bool add(const char* file, Runner runner);

// Called by each run once its application object (if any) exists: the global thread pool's
// threads end, and are gone, before the run's end or, with an application, before it goes.
void endThreadsWithTheRun();

// Made before the test object: once the object has gone, what it left for a later turn of the
// event loop (objects deleted later, among them clients that end their network threads) runs
// before the application object goes.
struct LeftOverEventsAtTheEnd {
    LeftOverEventsAtTheEnd() = default;
    LeftOverEventsAtTheEnd(const LeftOverEventsAtTheEnd&) = delete;
    LeftOverEventsAtTheEnd& operator=(const LeftOverEventsAtTheEnd&) = delete;
    ~LeftOverEventsAtTheEnd();
};

} // namespace testRegistry
