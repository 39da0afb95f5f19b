// The managed test host runs an assembly with known outcomes on NUnit's own
// runner: every failure is named, ignored tests are skipped, and the exit
// status says the run failed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct HostRun
{
    int exitStatus = -1;
    std::string output;
};

// The environment is prefixed to the command ("NAME=value ...").
HostRun RunHost(const std::string& managedFolder, const std::string& assembly, const std::string& environment = "")
{
    HostRun run;
    std::string command = environment + " " + QORTA_MANAGED_TEST_HOST + " " + managedFolder + " " + assembly + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        run.output += buffer;
    int status = pclose(pipe);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

TEST(ManagedTestHost, KnownOutcomesAreCountedAndTheRunFails)
{
    HostRun run = RunHost(QORTA_RUNNER_OUTCOMES_FOLDER, "QortaEngine.RunnerOutcomes.dll");
    EXPECT_EQ(1, run.exitStatus) << run.output;

    // The closing line is the count of passes and failures; skips come just before it.
    EXPECT_NE(std::string::npos, run.output.find("\n1 skipped\n6 passed, 7 failed\n")) << run.output;

    // Each failure by name, and the reason NUnit gives where it tells the cases apart.
    struct { const char* line; } failures[] = {
        {"FAILED RunnerOutcomes.Table.Add(2,2,5):"},
        {"FAILED RunnerOutcomes.Expected.DoesNotThrow: System.InvalidOperationException was expected"},
        {"FAILED RunnerOutcomes.TearDownThrows.Passes (TearDown):"},
        {"FAILED RunnerOutcomes.FixtureSetUpThrows.First: TestFixtureSetUp failed"},
        {"FAILED RunnerOutcomes.FixtureSetUpThrows.Second: TestFixtureSetUp failed"},
        {"FAILED RunnerOutcomes.FixtureTearDownThrows (TearDown): fixture tear-down failure"},
        {"FAILED RunnerOutcomes.Plain.Fails: plain failure"},
    };
    std::vector<std::string> failed = LinesStartingWith(run.output, "FAILED ");
    EXPECT_EQ(7u, failed.size()) << run.output;
    for (const auto& f : failures)
        EXPECT_EQ(1u, LinesStartingWith(run.output, f.line).size()) << f.line << "\n" << run.output;

    EXPECT_EQ(1u, LinesStartingWith(run.output, "IGNORED RunnerOutcomes.Ignored.WouldFail: kept out of the run").size()) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("an ignored test ran"));
    EXPECT_NE(std::string::npos, run.output.find("output of a failing test\n")) << "what a test writes reaches the output";
    // The engine's console is printed for a failing test only, after its name.
    const size_t console = run.output.find("Console of RunnerOutcomes.Plain.Fails:\n");
    EXPECT_NE(std::string::npos, console) << run.output;
    EXPECT_LT(console, run.output.find("log of a failing test")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("log of a passing test")) << run.output;
}

// As the native programs: a seed orders every suite's tests, the same seed
// repeats the order, another gives another, and without the shuffle NUnit's
// own order stands. A chosen list runs only its tests.
TEST(ManagedTestHost, ASeedOrdersTheTestsAndAChosenListRunsOnlyThose)
{
    const auto order = [](const std::string& environment) {
        HostRun run = RunHost(QORTA_RUNNER_OUTCOMES_FOLDER, "QortaEngine.RunnerOutcomes.dll", environment);
        return LinesStartingWith(run.output, "RUN ");
    };
    const std::vector<std::string> plain = order("GTEST_SHUFFLE=0");
    const std::vector<std::string> first = order("GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=17");
    ASSERT_GE(plain.size(), 10u);
    EXPECT_EQ(first, order("GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=17"));
    EXPECT_NE(first, order("GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=18"));
    EXPECT_NE(plain, first);
    std::vector<std::string> sortedPlain = plain, sortedFirst = first;
    std::sort(sortedPlain.begin(), sortedPlain.end());
    std::sort(sortedFirst.begin(), sortedFirst.end());
    EXPECT_EQ(sortedPlain, sortedFirst) << "every test runs once, in any order";

    HostRun seeded = RunHost(QORTA_RUNNER_OUTCOMES_FOLDER, "QortaEngine.RunnerOutcomes.dll", "GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=17");
    EXPECT_EQ(1u, LinesStartingWith(seeded.output, "test order seed 17 (GTEST_SHUFFLE=1)").size()) << seeded.output;

    HostRun chosen = RunHost(QORTA_RUNNER_OUTCOMES_FOLDER, "QortaEngine.RunnerOutcomes.dll",
                             "GTEST_SHUFFLE=0 QORTA_MANAGED_TESTS='RunnerOutcomes.Plain.Fails|RunnerOutcomes.Table'");
    const std::vector<std::string> ran = LinesStartingWith(chosen.output, "RUN ");
    ASSERT_FALSE(ran.empty()) << chosen.output;
    for (const std::string& line : ran)
        EXPECT_TRUE(line == "RUN RunnerOutcomes.Plain.Fails" || line.compare(0, 25, "RUN RunnerOutcomes.Table.") == 0) << line;
    EXPECT_EQ(1u, LinesStartingWith(chosen.output, "FAILED RunnerOutcomes.Plain.Fails: plain failure").size()) << chosen.output;
}

TEST(ManagedTestHost, AMissingTestAssemblyFailsTheRun)
{
    HostRun run = RunHost(QORTA_RUNNER_OUTCOMES_FOLDER, "NoSuchTests.dll");
    EXPECT_EQ(1, run.exitStatus) << run.output;
    EXPECT_EQ(1u, LinesStartingWith(run.output, "0 passed, 1 failed").size()) << run.output;
}

// The update dispatch keeps raw addresses into managed arrays it does not pin:
// under a collector that moves objects the runtime must not start at all.
TEST(ManagedTestHost, TheRuntimeRefusesToStartUnderAMovingCollector)
{
#ifndef QORTA_MONO_MOVING_RUNTIME
    GTEST_SKIP() << "the moving build of the runtime is not installed";
#else
    // Put first, the moving build answers every runtime call; the address
    // sanitizer's runtime then no longer comes first, which it accepts when told.
    const char* sanitizer = getenv("ASAN_OPTIONS");
    std::string environment = std::string("LD_PRELOAD=") + QORTA_MONO_MOVING_RUNTIME + " ASAN_OPTIONS='" +
                              (sanitizer != nullptr ? std::string(sanitizer) + ":" : std::string()) +
                              "verify_asan_link_order=0:detect_leaks=0'";
    HostRun run = RunHost(QORTA_RUNNER_OUTCOMES_FOLDER, "QortaEngine.RunnerOutcomes.dll", environment);
    EXPECT_EQ(1, run.exitStatus) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("The scripting runtime's collector moves objects; the engine needs the non-moving build of the runtime."))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find(" passed, ")) << "no test ran\n" << run.output;
#endif
}
} // namespace
