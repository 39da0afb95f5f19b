// Suites that run against Mesa need a GL context (or a Mesa feature their
// claims are about). On a developer's machine without them the cases skip;
// where QORTA_REQUIRE_GL is set to anything but "0" (scripts/test.sh sets it,
// so every full run and CI does) they fail instead, so that a machine without
// Mesa cannot pass claims it never checked.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool GLContextRequired()
{
    const char* value = std::getenv("QORTA_REQUIRE_GL");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// In a test body or SetUp: when available is false, skip with the reason, or
// fail with it when GL is required. Either way the case ends there.
#define QORTA_REQUIRE_GL_OR_SKIP(available, reason)                                                   \
    do                                                                                                 \
    {                                                                                                  \
        if (!(available))                                                                              \
        {                                                                                              \
            if (GLContextRequired())                                                                   \
                GTEST_FAIL() << reason << " (QORTA_REQUIRE_GL is set: this run needs Mesa)";         \
            GTEST_SKIP() << reason;                                                                    \
        }                                                                                              \
    } while (0)
