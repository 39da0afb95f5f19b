// The start-up and shut-down hook table: order, hooks added while starting,
// missing functions and the capacity.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/core/utility/StartupShutdownHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Shared by all hooks in these tests, so it must be cleared before each run whose calls are
// compared.
std::vector<std::string> gCalls;
// Hook functions take no arguments, so the one that registers another hook finds its table through
// this pointer.
StartupShutdownHookTable* gTableUnderTest = nullptr;

// Each number makes a separate function, which gives every hook its own address and its own entry
// in the call list.
template<int Id> void Initialize() { gCalls.push_back("init" + std::to_string(Id)); }
template<int Id> void CleanUp() { gCalls.push_back("clean" + std::to_string(Id)); }

// Registers hook 9 while the start-up runs.
void InitializeAndRegisterMore()
{
    gCalls.push_back("init1");
    // Order -100 would sort before every other hook, but the start-up is already running, so this
    // one goes to the end: init1, init2, init9. The shut-down then begins with clean9.
    gTableUnderTest->Add(nullptr, &Initialize<9>, &CleanUp<9>, -100);
}
} // namespace

TEST(StartupShutdownHooks, RunInOrderAndCleanUpInReverse)
{
    struct Hook { int order; StartupShutdownFunction initialize; StartupShutdownFunction cleanup; };
    struct Case { const char* name; std::vector<Hook> hooks; std::vector<std::string> calls; };
    const Case cases[] = {
        {"orders 5, 0, 3",
         {{5, &Initialize<5>, &CleanUp<5>}, {0, &Initialize<0>, &CleanUp<0>}, {3, &Initialize<3>, &CleanUp<3>}},
         {"init0", "init3", "init5", "clean5", "clean3", "clean0"}},
        {"equal orders keep registration order",
         {{0, &Initialize<1>, &CleanUp<1>}, {0, &Initialize<2>, &CleanUp<2>}},
         {"init1", "init2", "clean2", "clean1"}},
        {"no initialize function still cleans up",
         {{0, nullptr, &CleanUp<1>}, {1, &Initialize<2>, nullptr}},
         {"init2", "clean1"}},
        {"hook added during the start-up runs after the sorted ones",
         {{2, &Initialize<2>, &CleanUp<2>}, {1, &InitializeAndRegisterMore, &CleanUp<1>}},
         {"init1", "init2", "init9", "clean9", "clean2", "clean1"}},
        {"empty table", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartupShutdownHookTable table;
        // Must be set before RunStartup, because InitializeAndRegisterMore uses it during that
        // call.
        gTableUnderTest = &table;
        gCalls.clear();
        for (const Hook& hook : c.hooks)
            table.Add(nullptr, hook.initialize, hook.cleanup, hook.order);
        table.RunStartup();
        table.RunShutdown();
        EXPECT_EQ(gCalls, c.calls);
    }
}

TEST(StartupShutdownHooks, RegistrationReturnsTheTagAndRefusesBeyondTheCapacity)
{
    LogCapture capture;
    StartupShutdownHookTable table;
    int tag = 0;
    for (int i = 0; i < StartupShutdownHookTable::kCapacity; ++i)
        EXPECT_EQ(table.Add(&tag, nullptr, &CleanUp<1>, 0), &tag);
    EXPECT_TRUE(capture.Messages().empty());

    // One hook too many: the caller still gets its tag back, so the return value does not reveal
    // the refusal. The unchanged count and the single log message do.
    EXPECT_EQ(table.Add(&tag, nullptr, &CleanUp<2>, 0), &tag);
    EXPECT_EQ(table.Count(), StartupShutdownHookTable::kCapacity);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"Too many start-up and shut-down hooks (at most 40)\n"});

    gCalls.clear();
    // Runs without a start-up before it; the clean-up functions are called all the same.
    table.RunShutdown();
    // The refused hook would have added "clean2", so a list of nothing but "clean1" shows that it
    // was not stored.
    EXPECT_EQ(gCalls, std::vector<std::string>(StartupShutdownHookTable::kCapacity, "clean1"));
}
