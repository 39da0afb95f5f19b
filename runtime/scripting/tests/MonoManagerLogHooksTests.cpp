// The scripting manager's part in the log: it names itself to the reload hook
// when assemblies reload and drops the pre-log hook when it lets go of the
// main thread's resources.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/core/log/Log.h"
#include "runtime/scripting/MonoManager.h"

#include <gtest/gtest.h>

namespace
{
int gReloadHookValue = 0;
int RecordReload(int value)
{
    gReloadHookValue = value;
    return value;
}

int gPreLogHookCalls = 0;
void CountMessage(TempString&, TempString&, TempString&, int, TempString&, int*, int, int)
{
    ++gPreLogHookCalls;
}

TEST(MonoManagerLogHooks, ReloadNamesTheManagerAndReleaseClearsThePreLogHook)
{
    ASSERT_TRUE(StartScriptingForTests());
    gReloadHookValue = 0;
    SetAssemblyReloadLogHook(RecordReload);
    MonoManager* manager = CreateTestManager(StandardAssemblyNames());
    SetAssemblyReloadLogHook(nullptr);
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(manager->GetInstanceID(), gReloadHookValue);

    SetPreLogHook(CountMessage);
    gPreLogHookCalls = 0;
    LogString(kLogModeMessage, "before the release");
    EXPECT_EQ(1, gPreLogHookCalls);
    EXPECT_TRUE(manager->ReleaseMainThreadResources());
    LogString(kLogModeMessage, "after the release");
    EXPECT_EQ(1, gPreLogHookCalls);
    DestroyTestManager(manager);
}
} // namespace
