// The cached device answers asked for the first time on several threads at
// once (a fresh process, so nothing is cached yet): every thread gets the same
// answer, and the thread sanitizer sees no unguarded cache.
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceHardware.h"
#include "platform/ios/DeviceUserDefaults.h"
#include "runtime/device/ApplicationFolders.h"
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/DeviceRegistrations.h"
#include "testing/ChildTestProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Runs a child process in which eight threads wait for each other and then ask together for the
// storyboard name, the language, the memory, the iPhone decision and the system string. The parent
// only checks that the child passed. In the child the device's answers are set before any thread
// starts, each thread writes to its own element of a shared vector, and the results are compared
// after all threads have joined.
TEST(DeviceInfoConcurrency, FirstAnswersOnManyThreadsAgree)
{
    ChildTestResult child =
        RunTestInChildProcess("DeviceInfoConcurrencyChild.DISABLED_FirstAnswersOnManyThreadsAgree", {});
    EXPECT_TRUE(child.Passed()) << child.output;
}

TEST(DeviceInfoConcurrencyChild, DISABLED_FirstAnswersOnManyThreadsAgree)
{
    DeviceBundle::SetInfoValue("UILaunchStoryboardName", "LaunchScreen");
    DeviceUserDefaults::SetLanguages({"pt-BR"});
    // These counts add up to 4096 MB (4 x 2^18 pages of 4096 bytes) while the direct answer is
    // 3072 MB, so the 3072 expected below also shows which source was used.
    const DeviceHardware::PageStatistics pages = {1u << 18, 1u << 18, 1u << 18, 1u << 18};
    DeviceHardware::SetMemoryAnswers({true, 3072ull << 20, pages, 4096});
    ShellDeviceIdentitySlots identity{};
    identity.DeviceModel = [] { return "iPhone7,2"; };
    identity.SystemName = [] { return "iPhone OS"; };
    identity.SystemVersion = [] { return "8.1"; };
    Registered<ShellDeviceIdentitySlots>() = identity;

    struct Answers
    {
        const char* storyboard = nullptr;
        int language = -1;
        int memory = -1;
        bool isIPhone = false;
        std::string operatingSystem;
    };
    const int kThreads = 8;
    // Sized before the threads start: growing the vector later would move the elements they hold
    // references to.
    std::vector<Answers> answers(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // A starting gate: each thread counts itself in and spins until all eight have
            // arrived. Without it an early thread could fill the caches before the last one was
            // running.
            ++ready;
            while (ready < kThreads)
                std::this_thread::yield();
            Answers& mine = answers[(size_t)t];
            mine.storyboard = LaunchStoryboardName();
            mine.language = SystemLanguage();
            mine.memory = SystemMemoryMB();
            mine.isIPhone = IsIPhone();
            // Repeated so that the calls overlap across threads; text rebuilt while another thread
            // copies it would show up as a race or a wrong string.
            for (int i = 0; i < 100; ++i)
                mine.operatingSystem = OperatingSystemString();
        });
    // Joining makes each thread's writes visible here, so the answers can be read without a lock.
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE(t);
        const Answers& a = answers[(size_t)t];
        ASSERT_NE(a.storyboard, nullptr) << "a thread saw the name as read before it was there";
        // Compares addresses, not text: two threads that each made their own copy of the name
        // would fail here.
        EXPECT_EQ(a.storyboard, answers[0].storyboard) << "one copy for the run";
        EXPECT_STREQ(a.storyboard, "LaunchScreen");
        EXPECT_EQ(a.language, 28);
        EXPECT_EQ(a.memory, 3072);
        EXPECT_TRUE(a.isIPhone);
        EXPECT_EQ(a.operatingSystem, "iPhone OS 8.1");
    }
}
