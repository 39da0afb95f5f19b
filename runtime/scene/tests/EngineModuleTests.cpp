/*
 * Checks the table of engine module records and the event hook lists through callbacks that append
 * to one shared string, so the string shows what ran and in which order. The module table belongs
 * to the process and keeps what a test adds, so its test counts from the number of records it
 * finds. The hook test fills a list of its own.
 */
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/scene/modules/EngineModules.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
std::string gCalls;
void AppendedClasses(void*) { gCalls += "appended "; }
void AppendingClasses(void* context)
{
    // The record stays in the process-wide table, so later tests' class
    // registrations (with no context) call it too.
    gCalls += std::string(context != nullptr ? static_cast<const char*>(context) : "") + " ";
    static bool appended = false;
    if (!appended)
    {
        appended = true;
        RegisterEngineModule(EngineModuleRecord{AppendedClasses, nullptr});
    }
}
void InternalCalls() { gCalls += "calls "; }

void HookA() { gCalls += "a"; }
void HookB() { gCalls += "b"; }
void HookC() { gCalls += "c"; }
void HookD() { gCalls += "d"; }
} // namespace

TEST(EngineModules, EitherEntryFillsTheTableAndAppendedRecordsRun)
{
    RegisterModuleInternalCalls();
    int statics = EngineModuleCount();
    EXPECT_GE(statics, 7) << "the seven static modules come first";
    RegisterModuleInternalCalls();
    EXPECT_EQ(EngineModuleCount(), statics) << "a filled table is not filled again";

    RegisterEngineModule(EngineModuleRecord{AppendingClasses, InternalCalls});
    gCalls.clear();
    // AppendingClasses adds a record while the table is being walked, and that record must run in
    // the same walk. Together they make the count grow by 2.
    RegisterModuleClasses((void*)"context");
    EXPECT_EQ(gCalls, "context appended ");
    EXPECT_EQ(EngineModuleCount(), statics + 2);

    // Records without functions fill the rest of the table, so both walks must skip null entries.
    while (EngineModuleCount() < kMaxEngineModules)
        RegisterEngineModule(EngineModuleRecord{nullptr, nullptr});
    // Had this record been stored, the calls below would log "calls " twice.
    EXPECT_EQ(RegisterEngineModule(EngineModuleRecord{nullptr, InternalCalls}), kMaxEngineModules) << "a full table refuses";
    gCalls.clear();
    RegisterModuleInternalCalls();
    EXPECT_EQ(gCalls, "calls ");
}

TEST(EngineEventHooks, FreedSlotsAreReusedAndAFullListDrops)
{
    EventHookList list = {};
    for (EventHookFunction f : {HookA, HookB, HookC})
        EventHookList::Register(list, f);
    // This frees slot 0, which HookD then takes ahead of B and C.
    EventHookList::Unregister(list, HookA);
    EventHookList::Register(list, HookD);
    gCalls.clear();
    EventHookList::Invoke(list);
    EXPECT_EQ(gCalls, "dbc") << "slot order, not registration order";

    for (EventHookFunction f : {HookA, HookA, HookA, HookB})
        EventHookList::Register(list, f);
    gCalls.clear();
    EventHookList::Invoke(list);
    EXPECT_EQ(gCalls, "dbcaaa") << "the seventh function is dropped; a function may fill two slots";
    // One call removes the function from all three slots it fills.
    EventHookList::Unregister(list, HookA);
    gCalls.clear();
    EventHookList::Invoke(list);
    EXPECT_EQ(gCalls, "dbc");
    EXPECT_EQ(&EngineEventHooksInstance().lists[kHookGraphicsInitialized], &EngineEventHooksInstance().lists[5]);
}
