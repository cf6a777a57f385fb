// Checks inside the tests' helpers. QVERIFY returns from the function it is in,
// so in a helper it would end the helper and let the test go on. A helper
// checks with these instead: a failed check is recorded where it happened and
// the helper returns false, which the test's own QVERIFY turns into the end of
// the test:
//     QVERIFY(person::chooseMenuItem(bar, item));
#pragma once

#include <QtTest>

#define HELPER_CHECK(condition)                                                                    \
    do {                                                                                           \
        if (!QTest::qVerify(static_cast<bool>(condition), #condition, "", __FILE__, __LINE__))     \
            return false;                                                                          \
    } while (false)

#define HELPER_CHECK2(condition, message)                                                          \
    do {                                                                                           \
        if (!QTest::qVerify(static_cast<bool>(condition), #condition, (message), __FILE__,         \
                            __LINE__))                                                             \
            return false;                                                                          \
    } while (false)

// Waits up to five seconds for the condition, as QTRY_VERIFY does.
#define HELPER_TRY_CHECK(condition)                                                                \
    do {                                                                                           \
        static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); }));          \
        HELPER_CHECK(condition);                                                                   \
    } while (false)

#define HELPER_TRY_CHECK2(condition, message)                                                      \
    do {                                                                                           \
        static_cast<void>(QTest::qWaitFor([&] { return static_cast<bool>(condition); }));          \
        HELPER_CHECK2(condition, message);                                                         \
    } while (false)

#define HELPER_COMPARE(actual, expected)                                                           \
    do {                                                                                           \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))            \
            return false;                                                                          \
    } while (false)
