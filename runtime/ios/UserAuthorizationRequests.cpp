// The authorization operations and the one request that waits for the
// system's answers.
#include "runtime/ios/UserAuthorizationRequests.h"

#include "runtime/core/log/Log.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/scene/object/AsyncOperation.h"
#include "runtime/scripting/PendingScriptEvents.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <atomic>

namespace
{
const char kAlreadyPending[] = "A RequestUserAuthorization is already pending.";
const int kCamera = 1, kMicrophone = 2;

// Nothing to ask: done from the start.
class AVCaptureAuthDoneOperation : public AsyncOperation
{
public:
    bool QueryIsDone() override { return true; }
    float QueryProgress() override { return 0.0f; }
};

class AVCaptureAuthOperation : public AsyncOperation
{
public:
    explicit AVCaptureAuthOperation(int answers) : m_AwaitedAnswers(answers) {}
    bool QueryIsDone() override { return m_Finished.load(std::memory_order_acquire); }
    float QueryProgress() override { return 0.0f; }
    // True for the answer that was the last one awaited.
    bool CountAnswer() { return m_AwaitedAnswers.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    void Finish() { m_Finished.store(true, std::memory_order_release); }

private:
    std::atomic<int> m_AwaitedAnswers;
    std::atomic<bool> m_Finished{false};
};

// Set and cleared on the main thread; answering threads only read it.
std::atomic<AVCaptureAuthOperation*> gPendingAuthorizationOperation{nullptr};

int KindStatus(int kind)
{
    const CaptureAuthorizationSlots& shell = Registered<CaptureAuthorizationSlots>();
    return shell.QueryCaptureAuthorization != nullptr ? shell.QueryCaptureAuthorization(kind) : 1;
}

void RequestCaptureAccess(int mode)
{
    const CaptureAuthorizationSlots& shell = Registered<CaptureAuthorizationSlots>();
    if (shell.RequestCaptureAuthorization == nullptr)
        return;
    if (mode & kCamera)
        shell.RequestCaptureAuthorization(kCamera);
    if (mode & kMicrophone)
        shell.RequestCaptureAuthorization(kMicrophone);
}
} // namespace

int QueryUserAuthorizationStatus(int mode)
{
    int status = 1;
    if (mode & kCamera)
        status = KindStatus(kCamera);
    if (mode & kMicrophone)
    {
        const int microphone = KindStatus(kMicrophone);
        status = status == 2 || microphone == 2 ? 2 : status == 1 && microphone == 1 ? 1 : 0;
    }
    return status;
}

AsyncOperation* RequestUserAuthorization(int mode)
{
    if (gPendingAuthorizationOperation.load(std::memory_order_acquire) != nullptr)
    {
        EmitLogMessage(kAlreadyPending, 0, __FILE__, __LINE__, kLogModeError, 0, 0);
        return nullptr;
    }
    if (QueryUserAuthorizationStatus(mode) != 0)
        return new AVCaptureAuthDoneOperation;
    const int answers = ((mode & kCamera) ? 1 : 0) + ((mode & kMicrophone) ? 1 : 0);
    AVCaptureAuthOperation* operation = new AVCaptureAuthOperation(answers);
    // One reference for the caller, one for the engine until it finishes.
    operation->AddReference();
    gPendingAuthorizationOperation.store(operation, std::memory_order_release);
    RequestCaptureAccess(mode);
    return operation;
}

void OnCaptureAccessAnswered()
{
    AVCaptureAuthOperation* operation = gPendingAuthorizationOperation.load(std::memory_order_acquire);
    if (operation != nullptr && operation->CountAnswer())
        RaiseAuthorizationFinishedEvent();
}

void FinishUserAuthorization()
{
    AVCaptureAuthOperation* operation = gPendingAuthorizationOperation.load(std::memory_order_acquire);
    if (operation == nullptr)
        return;
    operation->Finish();
    operation->Completion().Invoke();
    gPendingAuthorizationOperation.store(nullptr, std::memory_order_release);
    operation->DropReference();
}

bool IsUserAuthorizationPending() { return gPendingAuthorizationOperation.load(std::memory_order_acquire) != nullptr; }

void InstallUserAuthorizationRequests()
{
    UserAuthorizationSlots& slots = Registered<UserAuthorizationSlots>();
    if (slots.finishUserAuthorization == nullptr)
        slots.finishUserAuthorization = FinishUserAuthorization;
}
