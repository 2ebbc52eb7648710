#pragma once

// Included before every file of a grouped test executable. QtTest's main macros (QTEST_MAIN,
// QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN) all expand QTEST_MAIN_WRAPPER; here it defines the
// same body as a function of the file and registers it, instead of defining main(). A test
// file is written as a plain QtTest file.
#include "support/runner/test_registry.h"
#include "support/try_hang_guard.h"

#include <QtTest/qtest.h>

// The registration's name carries a number of its own, so that several test files can be
// compiled as one translation unit (the test build's unity batches).
#define PELORAND_TEST_JOIN_NAME(name, number) name##number
#define PELORAND_TEST_REGISTRATION(number)                                                         \
    PELORAND_TEST_JOIN_NAME(pelorandTestClassRegistered, number)

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    [[maybe_unused]] static const bool PELORAND_TEST_REGISTRATION(__COUNTER__) =                   \
        testRegistry::add(__FILE__, [](int argc, char* argv[]) -> int {                            \
            QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                     \
            __VA_ARGS__                                                                            \
            testRegistry::endThreadsWithTheRun();                                                  \
            const testRegistry::LeftOverEventsAtTheEnd leftOverEvents;                             \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            return QTest::qExec(&tc, argc, argv);                                                  \
        });
