// The runtime's shut-down ends without waiting on threads: a process that ran
// scripts (with a loading thread attached and gone, as the player has) stops
// the runtime without the runtime's joinable-thread time-out.
#include <gtest/gtest.h>

#include "runtime/core/threads/Thread.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/scripting/tests/ScriptingTestSupport.h"
#include "testing/ChildTestProcess.h"

#include <mono/metadata/appdomain.h>

namespace
{
const char kJoinableTimeOut[] = "Waiting on threads to park on joinable thread list timed out.";
const char kCleanedUp[] = "runtime cleaned up";

int AttachAndLeave(void* domain)
{
    MonoThread* thread = ScriptAttachCurrentThread(static_cast<MonoDomain*>(domain));
    ScriptDetachThread(thread);
    return 0;
}
} // namespace

TEST(ScriptingRuntimeShutdownChild, DISABLED_StartsAttachesAndCleansUp)
{
    ASSERT_TRUE(StartScriptingForTests());
    Thread loading;
    loading.Start(AttachAndLeave, mono_get_root_domain());
    loading.Join();
    CleanupScriptingRuntime();
    EXPECT_FALSE(IsScriptingRuntimeRunning());
    printf("%s\n", kCleanedUp);
}

TEST(ScriptingRuntimeShutdown, EndsWithoutTheJoinableThreadTimeOut)
{
    ChildTestResult child = RunTestInChildProcess("ScriptingRuntimeShutdownChild.DISABLED_StartsAttachesAndCleansUp", {});
    ASSERT_TRUE(child.Passed()) << child.output;
    EXPECT_NE(std::string::npos, child.output.find(kCleanedUp)) << child.output;
    EXPECT_EQ(std::string::npos, child.output.find(kJoinableTimeOut)) << child.output;
}
