// Command-line flags in any letter case, the values that follow a flag, the
// interactive mode, and yes/no preferences.
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/utility/CommandLine.h"
#include "runtime/device/BooleanPreferences.h"
#include "runtime/device/PlayerPrefs.h"
#include "testing/FileTestSupport.h"

#include <string>
#include <vector>

namespace
{
class CommandLineTest : public testing::Test
{
protected:
    // Runs before m_Arguments is destroyed, so a later test does not search the arguments of a
    // finished one.
    void TearDown() override { SetupCommandLine(0, nullptr); }

    // The arguments stay alive in the fixture, as the process's do.
    void UseArguments(std::vector<const char*> arguments, int count = -1)
    {
        m_Arguments = std::move(arguments);
        // A negative count means all the arguments; an explicit one is passed where the test
        // counts a null entry itself.
        SetupCommandLine(count < 0 ? (int)m_Arguments.size() : count, m_Arguments.data());
    }

    static std::vector<std::string> Values(const char* flag)
    {
        std::vector<std::string> values;
        for (const EngineString& value : CommandLineValuesForFlag(flag))
            values.emplace_back(value);
        return values;
    }

    std::vector<const char*> m_Arguments;
};
} // namespace

TEST_F(CommandLineTest, BatchModeAndAutomatedFlagsInAnyCaseEndInteractiveMode)
{
    // A flag is one dash and the whole name. The fifth row holds near misses, with no dash, two
    // dashes and a shortened name, and stays interactive. Either flag alone ends interactive mode,
    // yet each sets only its own answer.
    struct Case { std::vector<const char*> arguments; bool interactive; bool batch; bool automated; } cases[] = {
        {{"player"}, true, false, false},
        {{"player", "-BatchMode"}, false, true, false},
        {{"player", "-batchmode", "-AUTOMATED"}, false, true, true},
        {{"player", "-automated"}, false, false, true},
        {{"player", "batchmode", "--batchmode", "-batch"}, true, false, false},
        {{"-batchmode"}, false, true, false}, // the program name is searched too
        {{}, true, false, false},
    };
    for (const Case& c : cases)
    {
        // Calling back() on an empty vector is undefined, so the row without arguments needs its
        // own label.
        SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments.back());
        UseArguments(c.arguments);
        EXPECT_EQ(IsInteractiveMode(), c.interactive);
        EXPECT_EQ(IsBatchMode(), c.batch);
        EXPECT_EQ(IsAutomated(), c.automated);
    }
}

TEST_F(CommandLineTest, ValuesRunFromTheFlagToTheNextArgumentWithADash)
{
    // For "fmoddebuglevel" the values start after the second argument: "3" and "17" are taken and
    // "-x" ends them. The later "-fmoddebuglevel" with "5" is not reached. An empty argument has
    // no dash, so it counts as a value of "-empty".
    UseArguments({"player", "-FmodDebugLevel", "3", "17", "-x", "9", "-last", "-fmoddebuglevel", "5", "-empty", "", "-end"});
    struct Case { const char* flag; std::vector<std::string> values; } cases[] = {
        {"fmoddebuglevel", {"3", "17"}}, // only the first occurrence counts
        {"x", {"9"}},
        {"last", {}},
        {"empty", {""}},
        {"end", {}},   // the last argument has no values
        {"fmodprofiler", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(Values(c.flag), c.values);
        // The single-value query gives the first value, or an empty string for none, so here
        // "empty" and "last" look alike; only the list above tells them apart.
        EXPECT_EQ(std::string(CommandLineValueForFlag(c.flag)), c.values.empty() ? "" : c.values.front());
    }
    EXPECT_TRUE(HasCommandLineFlag("LAST"));
    EXPECT_FALSE(HasCommandLineFlag("las"));
}

TEST_F(CommandLineTest, MissingArgumentsMatchNothing)
{
    // The null entry must neither hide "-other" behind it nor count as a value of "-flag".
    UseArguments({"player", "-flag", nullptr, "-other"}, 4);
    EXPECT_TRUE(HasCommandLineFlag("other"));
    EXPECT_TRUE(Values("flag").empty());
    // A count without an array must not be followed: every query answers as if there were no
    // arguments.
    SetupCommandLine(3, nullptr);
    EXPECT_FALSE(HasCommandLineFlag("flag"));
    EXPECT_TRUE(Values("flag").empty());
    EXPECT_TRUE(IsInteractiveMode());
}

TEST(BooleanPreferences, OnlyTheExactWordsCount)
{
    TemporaryFolder root;
    DeviceContainer::SetRoot(root.Path());
    // Only "yes" and "no" in lower case decide; for anything else, a missing value included, a
    // default other than 0 gives true. So "YES" is false with 0 and true with 1, and "Yes" with 3
    // is true.
    struct Case { const char* stored; int defaultValue; bool expected; } cases[] = {
        {"yes", 0, true}, {"no", 1, false}, {"YES", 0, false}, {"YES", 1, true}, {"Yes", 3, true},
        {"no ", 1, true}, {"", 1, true},    {"1", 0, false},   {"true", 2, false}, {nullptr, 1, true},
        {nullptr, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.stored ? c.stored : "(missing)") << " " << c.defaultValue);
        std::string key = std::string("switch ") + (c.stored ? c.stored : "missing");
        if (c.stored != nullptr)
            PlayerPrefs::SetString(key, c.stored);
        EXPECT_EQ(GetBoolPreference(key.c_str(), c.defaultValue), c.expected);
    }
    // The default passed is the opposite of the value written, so a right answer can only come
    // from the stored word.
    for (bool value : {true, false})
    {
        SetBoolPreference("written", value);
        EngineString stored;
        EXPECT_TRUE(PlayerPrefs::GetString("written", "", stored));
        EXPECT_EQ(stored, value ? "yes" : "no");
        EXPECT_EQ(GetBoolPreference("written", !value), value);
    }
    DeviceContainer::SetRoot("");
}
