// The switch that turns the Mesa suites' skips into failures: what a case
// without its GL context reports for each value of QORTA_REQUIRE_GL.
#include "runtime/gfx/tests/MesaRequirement.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Runs a small case body under several values of QORTA_REQUIRE_GL and checks whether it ran on,
// skipped or failed. The body sets this flag only after the requirement macro, so the flag tells
// whether the macro let it through. A fake reporter catches the skip or failure, which would
// otherwise count against this test itself.
bool gReachedTheClaims = false;

// A case body as the Mesa fixtures write it.
void CaseNeedingGL(bool contextOpened)
{
    // The macro returns from this function when it skips or fails, so the next line runs only with
    // a context.
    QORTA_REQUIRE_GL_OR_SKIP(contextOpened, "no OpenGL ES 2.0 context");
    gReachedTheClaims = true;
}

// Sets the variable for the scope and restores what the run had.
class ScopedRequireGL
{
public:
    explicit ScopedRequireGL(const char* value)
    {
        // Copied into a string, because the pointer from getenv may not survive the setenv or
        // unsetenv that follows.
        if (const char* old = std::getenv("QORTA_REQUIRE_GL"))
            m_Old = old;
        if (value != nullptr)
            setenv("QORTA_REQUIRE_GL", value, 1);
        else
            unsetenv("QORTA_REQUIRE_GL");
    }
    ~ScopedRequireGL()
    {
        if (m_Old)
            setenv("QORTA_REQUIRE_GL", m_Old->c_str(), 1);
        else
            unsetenv("QORTA_REQUIRE_GL");
    }

private:
    // Empty means the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> m_Old;
};
} // namespace

TEST(MesaRequirement, AMissingContextSkipsLocallyAndFailsWhereGLIsRequired)
{
    enum Outcome
    {
        kRuns,
        kSkips,
        kFails,
    };
    struct Case
    {
        const char* value; // null: not set
        bool contextOpened;
        Outcome outcome;
    } const cases[] = {
        {nullptr, false, kSkips}, {"", false, kSkips},  {"0", false, kSkips},
        {"1", false, kFails},     {"yes", false, kFails}, {"1", true, kRuns},
        {nullptr, true, kRuns},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "QORTA_REQUIRE_GL=" << (c.value ? c.value : "(unset)") << ", context "
                                        << (c.contextOpened ? "open" : "missing"));
        testing::TestPartResultArray results;
        // An earlier row may have left it true.
        gReachedTheClaims = false;
        {
            // The scope ends before the checks below, so the variable is restored and those checks
            // report to the real test, not into results.
            ScopedRequireGL variable(c.value);
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            CaseNeedingGL(c.contextOpened);
        }
        EXPECT_EQ(c.outcome == kRuns, gReachedTheClaims);
        if (c.outcome == kRuns)
        {
            EXPECT_EQ(0, results.size());
            continue;
        }
        // Must stop the test when there is no result, as the next line reads the first one.
        ASSERT_EQ(1, results.size());
        const testing::TestPartResult& result = results.GetTestPartResult(0);
        EXPECT_EQ(c.outcome == kFails, result.fatally_failed());
        EXPECT_EQ(c.outcome == kSkips, result.skipped());
        // The reason is part of both messages; a failure only adds text after it.
        EXPECT_NE(std::string::npos, std::string(result.message()).find("no OpenGL ES 2.0 context"));
    }
}

