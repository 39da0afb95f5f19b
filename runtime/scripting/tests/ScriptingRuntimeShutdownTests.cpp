// The runtime's shut-down ends without waiting on threads: a process that ran
// scripts (with a loading thread attached and gone, as the player has) stops
// the runtime without the runtime's joinable-thread time-out. What scripts
// leave for the process's end still happens: the domain's process-exit
// handlers run, finalizers run and file streams give up their buffers.
#include <gtest/gtest.h>

#include "runtime/core/threads/Thread.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/scripting/tests/ScriptingTestSupport.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace
{
// Runs the start and clean-up of the scripting runtime in child processes and judges them by what
// each child prints and which files it leaves. The tests with the DISABLED_ prefix are the child
// bodies, skipped in an ordinary run and started by full name from the tests at the end. A child
// prints its clean-up line after CleanupScriptingRuntime, so that line in the output shows the
// call returned. The folder to watch travels to the child in an environment variable.
const char kJoinableTimeOut[] = "Waiting on threads to park on joinable thread list timed out.";
const char kCleanedUp[] = "runtime cleaned up";
const char kWatchFolderVariable[] = "QORTA_SHUTDOWN_WATCH_FOLDER";

int AttachAndLeave(void* domain)
{
    // Attach and detach both act on the calling thread, so they have to run in here and not in the
    // test that starts the thread.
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
    // Joining first means that the thread has attached, detached and ended before clean-up begins.
    loading.Join();
    CleanupScriptingRuntime();
    EXPECT_FALSE(IsScriptingRuntimeRunning());
    printf("%s\n", kCleanedUp);
}

TEST(ScriptingRuntimeShutdownChild, DISABLED_ScriptsWatchTheEndAndTheRuntimeCleansUp)
{
    const char* folder = getenv(kWatchFolderVariable);
    // The variable is set by the parent test, so running this body by hand without it stops here.
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(StartScriptingForTests());
    MonoManager* manager = CreateTestManager(StandardAssemblyNames());
    MonoClass* watch = manager->FindClass("BridgeFixture.dll", "Fixtures", "ShutdownWatch");
    ASSERT_NE(watch, nullptr);
    MonoMethod* method = mono_class_get_method_from_name(watch, "Watch", 1);
    ASSERT_NE(method, nullptr);
    // A managed string is passed as the object itself, unlike an int, which would be passed by
    // address.
    void* arguments[] = {ScriptStringNewUTF8(folder)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr);
    CleanupScriptingRuntime();
    printf("%s\n", kCleanedUp);
}

TEST(ScriptingRuntimeShutdown, ProcessExitHandlersFinalizersAndFileBuffersRunAtTheEnd)
{
    TemporaryFolder folder;
    ChildTestResult child = RunTestInChildProcess("ScriptingRuntimeShutdownChild.DISABLED_ScriptsWatchTheEndAndTheRuntimeCleansUp",
                                                  {{kWatchFolderVariable, folder.Path()}});
    ASSERT_TRUE(child.Passed()) << child.output;
    EXPECT_NE(std::string::npos, child.output.find(kCleanedUp)) << child.output;
    auto contents = [&](const char* name) {
        // A file that was never written reads as an empty string, which matches none of the
        // expected contents.
        std::ifstream file(std::filesystem::path(folder.Path()) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ("ended", contents("process-exit"));
    EXPECT_EQ("finalized", contents("finalized"));
    // These bytes reach the disk only if the stream's buffer is flushed during the shut-down.
    EXPECT_EQ(std::string("\x01\x02\x03"), contents("buffered"));
}

TEST(ScriptingRuntimeShutdown, EndsWithoutTheJoinableThreadTimeOut)
{
    ChildTestResult child = RunTestInChildProcess("ScriptingRuntimeShutdownChild.DISABLED_StartsAttachesAndCleansUp", {});
    ASSERT_TRUE(child.Passed()) << child.output;
    // This check gives the next one its weight: a child that ended early would also lack the
    // time-out message.
    EXPECT_NE(std::string::npos, child.output.find(kCleanedUp)) << child.output;
    EXPECT_EQ(std::string::npos, child.output.find(kJoinableTimeOut)) << child.output;
}
