// Camera and microphone requests over a stand-in shell: what is asked, when
// the operation is done, answers from other threads, and a second request
// while one waits.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/ios/UserAuthorizationRequests.h"
#include "runtime/scene/object/AsyncOperation.h"
#include "runtime/scripting/PendingScriptEvents.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
int gStatus[3] = {0, 0, 0};
std::vector<int> gAsked;

class UserAuthorizationRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeliverPendingScriptEvents(); // nothing left raised by earlier tests
        m_SavedShell = Registered<CaptureAuthorizationSlots>();
        m_SavedFinish = Registered<UserAuthorizationSlots>();
        Registered<CaptureAuthorizationSlots>() = {[](int kind) { return gStatus[kind]; },
                                                   [](int kind) { gAsked.push_back(kind); }};
        Registered<UserAuthorizationSlots>() = {};
        InstallUserAuthorizationRequests();
        gAsked.clear();
    }

    void TearDown() override
    {
        // A request a failed case left waiting is finished, so the next starts clean.
        FinishUserAuthorization();
        Registered<CaptureAuthorizationSlots>() = m_SavedShell;
        Registered<UserAuthorizationSlots>() = m_SavedFinish;
    }

    // The system's answer, delivered on a thread of its own as the system does.
    static void AnswerOnAnotherThread()
    {
        std::thread answer(OnCaptureAccessAnswered);
        answer.join();
    }

    CaptureAuthorizationSlots m_SavedShell{};
    UserAuthorizationSlots m_SavedFinish{};
};

TEST_F(UserAuthorizationRequestsTest, StatusesCombineAndSettledRequestsAreDoneAtOnce)
{
    struct Case
    {
        int camera, microphone, mode;
        int status;
        std::vector<int> asked;
    } const cases[] = {
        {1, 0, 1, 1, {}},        // camera authorized: nothing asked
        {2, 0, 3, 2, {}},        // camera denied: done, the microphone never asked
        {0, 2, 3, 2, {}},        // microphone unavailable
        {1, 1, 3, 1, {}},        // both authorized
        {0, 0, 0, 1, {}},        // nothing asked for
        {1, 0, 3, 0, {1, 2}},    // something to ask: both kinds are asked
        {0, 1, 1, 0, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "camera " << c.camera << ", microphone " << c.microphone << ", mode " << c.mode);
        gStatus[1] = c.camera, gStatus[2] = c.microphone;
        gAsked.clear();
        EXPECT_EQ(c.status, QueryUserAuthorizationStatus(c.mode));
        AsyncOperation* operation = RequestUserAuthorization(c.mode);
        ASSERT_NE(nullptr, operation);
        EXPECT_EQ(c.status != 0, operation->QueryIsDone());
        EXPECT_EQ(0.0f, operation->QueryProgress());
        EXPECT_EQ(c.asked, gAsked);
        EXPECT_EQ(c.status == 0, IsUserAuthorizationPending());
        FinishUserAuthorization();
        operation->DropReference();
    }
}

TEST_F(UserAuthorizationRequestsTest, BothAnswersAndTheFollowingFrameCompleteTheRequest)
{
    gStatus[1] = gStatus[2] = 0;
    AsyncOperation* operation = RequestUserAuthorization(3);
    ASSERT_NE(nullptr, operation);
    EXPECT_EQ(2, operation->ReferenceCount()) << "the caller's and the engine's";

    AnswerOnAnotherThread();
    EXPECT_EQ(0, GetPendingScriptEvents().authorizationFinished) << "one answer still awaited";
    DeliverPendingScriptEvents();
    EXPECT_FALSE(operation->QueryIsDone());

    AnswerOnAnotherThread();
    EXPECT_EQ(1, GetPendingScriptEvents().authorizationFinished);
    EXPECT_FALSE(operation->QueryIsDone()) << "done only in the frame that follows";
    DeliverPendingScriptEvents();
    EXPECT_TRUE(operation->QueryIsDone());
    EXPECT_FALSE(IsUserAuthorizationPending());
    EXPECT_EQ(1, operation->ReferenceCount()) << "the engine let go";
    operation->DropReference();

    // A later request for the other kind waits for its own answer.
    gStatus[1] = 1;
    operation = RequestUserAuthorization(2);
    ASSERT_NE(nullptr, operation);
    DeliverPendingScriptEvents();
    EXPECT_FALSE(operation->QueryIsDone());
    AnswerOnAnotherThread();
    DeliverPendingScriptEvents();
    EXPECT_TRUE(operation->QueryIsDone());
    operation->DropReference();
}

TEST_F(UserAuthorizationRequestsTest, ASecondRequestWhileOneWaitsIsRefused)
{
    gStatus[1] = gStatus[2] = 0;
    AsyncOperation* first = RequestUserAuthorization(1);
    ASSERT_NE(nullptr, first);
    {
        LogCapture log;
        EXPECT_EQ(nullptr, RequestUserAuthorization(2));
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("A RequestUserAuthorization is already pending."));
    }
    EXPECT_EQ((std::vector<int>{1}), gAsked);
    AnswerOnAnotherThread();
    DeliverPendingScriptEvents();
    EXPECT_TRUE(first->QueryIsDone());
    first->DropReference();
}
// Run under the thread sanitizer: both answers come at once on their own
// threads while the main thread keeps delivering events, as frames would.
class UserAuthorizationConcurrency : public UserAuthorizationRequestsTest
{
};

TEST_F(UserAuthorizationConcurrency, AnswersOnTwoThreadsAtOnceFinishTheRequest)
{
    gStatus[1] = gStatus[2] = 0;
    AsyncOperation* operation = RequestUserAuthorization(3);
    ASSERT_NE(nullptr, operation);
    std::atomic<bool> go{false};
    auto answer = [&go] {
        while (!go.load(std::memory_order_acquire))
            std::this_thread::yield();
        OnCaptureAccessAnswered();
    };
    std::thread camera(answer), microphone(answer);
    go.store(true, std::memory_order_release);
    while (!operation->QueryIsDone())
        DeliverPendingScriptEvents();
    camera.join();
    microphone.join();
    EXPECT_FALSE(IsUserAuthorizationPending());
    EXPECT_EQ(1, operation->ReferenceCount());
    operation->DropReference();
}
} // namespace
