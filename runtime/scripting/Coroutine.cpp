#include "runtime/scripting/Coroutine.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/AsyncOperation.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
int gLiveRecords = 0;
// Records a managed Coroutine refers to (ownedByScript set), main thread.
Coroutine* gFirstOwned = nullptr;
// The same records as a set: a managed Coroutine's field is a plain field a
// script can overwrite (or copy into another one), so an address from managed
// code is taken only when it is one of them. Main thread.
std::unordered_set<const Coroutine*> gOwnedRecords;
// Set once the runtime has ended and the records above were let go: a
// finalizer that still runs then names a record that is gone.
bool gScriptsEnded = false;

// Finalizer-thread releases wait here for the main thread.
Mutex gReleaseMutex;
std::vector<Coroutine*> gPendingReleases;

MonoClass* Builtin(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

const ScriptingMethod* BuiltinMethodOf(BuiltinMethod entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? &manager->GetBuiltins().Method(entry) : nullptr;
}

bool IsOfBuiltin(MonoClass* klass, BuiltinClass entry)
{
    MonoClass* builtin = Builtin(entry);
    return builtin != nullptr && klass != nullptr && (klass == builtin || ScriptClassIsSubclassOf(klass, builtin));
}

// The managed Coroutine's one field, and WaitForSeconds' seconds; looked up
// again only when the class changed (a reload).
struct CachedField
{
    BuiltinClass entry;
    const char* name;
    MonoClass* klass = nullptr;
    int offset = -1;

    int Offset()
    {
        MonoClass* current = Builtin(entry);
        if (current != klass)
        {
            klass = current;
            MonoClassField* field = klass != nullptr ? ScriptClassGetFieldFromName(klass, name) : nullptr;
            offset = field != nullptr ? ScriptFieldGetOffset(field) : -1;
        }
        return offset;
    }
};
CachedField gSecondsField{kBuiltinWaitForSeconds, "m_Seconds"};
CachedField gRecordField{kBuiltinCoroutine, "m_Ptr"};

template<class T>
T& FieldAt(MonoObject* object, int offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}

void Link(CoroutineList& list, Coroutine* coroutine)
{
    coroutine->previous = list.last;
    coroutine->next = nullptr;
    if (list.last != nullptr)
        list.last->next = coroutine;
    else
        list.first = coroutine;
    list.last = coroutine;
}

void Unlink(Coroutine* coroutine)
{
    MonoBehaviour* behaviour = coroutine->behaviour;
    if (behaviour == nullptr)
    {
        coroutine->previous = coroutine->next = nullptr;
        return;
    }
    CoroutineList& list = behaviour->Coroutines();
    if (coroutine->previous != nullptr)
        coroutine->previous->next = coroutine->next;
    else if (list.first == coroutine)
        list.first = coroutine->next;
    if (coroutine->next != nullptr)
        coroutine->next->previous = coroutine->previous;
    else if (list.last == coroutine)
        list.last = coroutine->previous;
    coroutine->previous = coroutine->next = nullptr;
}

void LinkOwned(Coroutine* coroutine)
{
    gOwnedRecords.insert(coroutine);
    coroutine->previousOwned = nullptr;
    coroutine->nextOwned = gFirstOwned;
    if (gFirstOwned != nullptr)
        gFirstOwned->previousOwned = coroutine;
    gFirstOwned = coroutine;
}

void UnlinkOwned(Coroutine* coroutine)
{
    gOwnedRecords.erase(coroutine);
    if (coroutine->previousOwned != nullptr)
        coroutine->previousOwned->nextOwned = coroutine->nextOwned;
    else if (gFirstOwned == coroutine)
        gFirstOwned = coroutine->nextOwned;
    if (coroutine->nextOwned != nullptr)
        coroutine->nextOwned->previousOwned = coroutine->previousOwned;
    coroutine->previousOwned = coroutine->nextOwned = nullptr;
}

void DeleteRecord(Coroutine* coroutine)
{
    delete coroutine;
    --gLiveRecords;
}

void Schedule(Coroutine* coroutine, float delay, int flags)
{
    DelayedCallManager* calls = DelayedCallManagerInstance();
    if (calls == nullptr)
    {
        CoroutineRelease(coroutine);
        return;
    }
    calls->ScheduleCall(CoroutineContinue, coroutine->behaviour, delay, coroutine, 0.0f, CoroutineRelease, flags);
}

const int kNextFrame = kRunDynamicFrameRate | kWaitForNextFrame;

void ScheduleNextFrame(Coroutine* coroutine)
{
    ++coroutine->refCount;
    Schedule(coroutine, 0.0f, kNextFrame);
}

// Calls a no-argument method of the enumerator; false (logged) when it threw.
bool CallEnumerator(Coroutine* coroutine, const ScriptingMethod& method, MonoObject** result)
{
    ScriptingInvocationNoArgs call(method);
    call.target = coroutine->enumerator;
    call.logContext = coroutine->behaviour != nullptr ? coroutine->behaviour->GetInstanceID() : 0;
    MonoObject* exception = nullptr;
    *result = call.Call(&exception);
    return exception == nullptr;
}

void CoroutineStep(Coroutine* coroutine);

// The script method's name, or the enumerator's class when it was started
// from an enumerator (a compiler-made iterator class names its method).
const char* CoroutineName(const Coroutine* coroutine)
{
    if (!coroutine->method.IsNull())
        return ScriptMethodGetName(coroutine->method.method);
    return coroutine->enumerator != nullptr ? ScriptClassGetName(ScriptObjectGetClass(coroutine->enumerator)) : "";
}

// A coroutine that threw ends, and so does every coroutine waiting for it
// (the release of its record releases them): each is named, or they would
// vanish without a word. Two coroutines can wait for each other: the chain
// stops where it comes back.
void LogWaitersEndingWith(const Coroutine* failed)
{
    for (const Coroutine* waiter = failed->waiter; waiter != nullptr && waiter != failed; waiter = waiter->waiter)
        if (waiter->behaviour != nullptr)
            LogStringFormat(kLogModeError, waiter->behaviour->GetInstanceID(),
                            "Coroutine '%s' ends because the coroutine it waits for failed", CoroutineName(waiter));
}

void ProcessCurrent(Coroutine* coroutine)
{
    // The getter is script code: it may stop this coroutine (by name, all of
    // them, by deactivating or destroying the behaviour). Its value is then
    // not waited for: the record has no owner to resume, and this call may
    // be its last holder.
    ++coroutine->refCount;
    MonoObject* yielded = nullptr;
    const bool ran = CallEnumerator(coroutine, coroutine->current, &yielded);
    if (!ran)
        LogWaitersEndingWith(coroutine);
    const int count = coroutine->refCount;
    CoroutineRelease(coroutine);
    if (count == 1 || !ran || coroutine->behaviour == nullptr)
        return;
    if (yielded == nullptr)
    {
        ScheduleNextFrame(coroutine);
        return;
    }
    MonoClass* klass = ScriptObjectGetClass(yielded);
    if (IsOfBuiltin(klass, kBuiltinWaitForSeconds))
    {
        const int offset = gSecondsField.Offset();
        ++coroutine->refCount;
        Schedule(coroutine, offset >= 0 ? FieldAt<float>(yielded, offset) : 0.0f, kNextFrame);
        return;
    }
    if (IsOfBuiltin(klass, kBuiltinWaitForFixedUpdate))
    {
        ++coroutine->refCount;
        Schedule(coroutine, 0.0f, kRunFixedFrameRate);
        return;
    }
    if (IsOfBuiltin(klass, kBuiltinWaitForEndOfFrame))
    {
        ++coroutine->refCount;
        Schedule(coroutine, -1.0f, kEndOfFrame);
        return;
    }
    if (IsOfBuiltin(klass, kBuiltinCoroutine))
    {
        Coroutine* other = CoroutineOfManagedObject(yielded);
        if (other == nullptr || other->isDone)
        {
            CoroutineContinue(coroutine->behaviour, coroutine);
            return;
        }
        if (other->waiter != nullptr)
        {
            LogString(kLogModeMessage,
                      "Another coroutine is already waiting for this coroutine!\n"
                      "Currently only one coroutine can wait for another coroutine!",
                      coroutine->behaviour->GetInstanceID());
            return;
        }
        ++coroutine->refCount;
        other->waiter = coroutine;
        coroutine->waitingFor = other;
        return;
    }
    void* request = nullptr;
    if (Registered<CoroutineYieldSlots>().isRequest != nullptr && Registered<CoroutineYieldSlots>().isRequest(yielded, &request))
    {
        if (request == nullptr || Registered<CoroutineYieldSlots>().waitForRequest == nullptr)
            return;
        ++coroutine->refCount;
        Registered<CoroutineYieldSlots>().waitForRequest(request, CoroutineContinue, coroutine->behaviour, coroutine, CoroutineRelease);
        return;
    }
    AsyncOperation* operation = Registered<CoroutineYieldSlots>().asyncOperationOf != nullptr ? Registered<CoroutineYieldSlots>().asyncOperationOf(yielded) : nullptr;
    if (operation != nullptr)
    {
        ++coroutine->refCount;
        if (operation->QueryIsDone())
        {
            Schedule(coroutine, 0.0f, kNextFrame);
            return;
        }
        ObjectCallback& completion = operation->Completion();
        if (completion.callback == nullptr)
        {
            completion.Set(CoroutineContinue, CoroutineRelease, coroutine, coroutine->behaviour->GetInstanceID());
            coroutine->asyncOperation = operation;
            operation->AddReference();
            return;
        }
        LogString(kLogModeError,
                  "This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                  "operation can only be yielded once.",
                  coroutine->behaviour->GetInstanceID());
        Schedule(coroutine, 0.0f, kNextFrame);
        return;
    }
    ScheduleNextFrame(coroutine);
}

// Steps nest: a coroutine's first step runs inside the step that started it,
// and a finished coroutine steps its waiter inside its own last step. Past
// this depth a step waits for the next frame instead, on a fresh stack: a
// chain of thousands (a recursive walk, a retry chain) runs over frames
// rather than ending the process on a stack overflow. Main thread only.
const int kMaxNestedCoroutineSteps = 200;
int gCoroutineStepDepth = 0;

struct NestedCoroutineStep
{
    NestedCoroutineStep() { ++gCoroutineStepDepth; }
    ~NestedCoroutineStep() { --gCoroutineStepDepth; }
    NestedCoroutineStep(const NestedCoroutineStep&) = delete;
    NestedCoroutineStep& operator=(const NestedCoroutineStep&) = delete;
};

void CoroutineStep(Coroutine* coroutine)
{
    if (gCoroutineStepDepth >= kMaxNestedCoroutineSteps)
    {
        ScheduleNextFrame(coroutine);
        return;
    }
    NestedCoroutineStep nested;
    ++coroutine->refCount;
    MonoObject* result = nullptr;
    const bool ran = CallEnumerator(coroutine, coroutine->moveNext, &result);
    const bool more = ran && result != nullptr && ScriptObjectIsBoxedTrue(result);
    const int count = coroutine->refCount;
    if (!ran)
        LogWaitersEndingWith(coroutine);
    CoroutineRelease(coroutine);
    if (count == 1 || !ran)
        return;
    if (more)
    {
        if (coroutine->behaviour != nullptr)
            ProcessCurrent(coroutine);
        return;
    }
    if (Coroutine* waiter = coroutine->waiter)
    {
        waiter->waitingFor = nullptr;
        coroutine->waiter = nullptr;
        if (waiter->behaviour != nullptr)
            CoroutineStep(waiter);
        CoroutineRelease(waiter);
    }
}

// The operation keeps the record until it completes: once it has told the
// coroutine (and cleared its completion), the record no longer waits on it,
// though it keeps the operation's reference until its last release.
bool WaitsOnOperation(const Coroutine* coroutine)
{
    if (coroutine->asyncOperation == nullptr)
        return false;
    const ObjectCallback& completion = coroutine->asyncOperation->Completion();
    return completion.callback == CoroutineContinue && completion.userData == coroutine;
}

// Stopping leaves the record to its holders: the scheduled resumptions were
// cancelled by the caller (their clean-up released their counts).
void CoroutineStop(Coroutine* coroutine)
{
    Unlink(coroutine);
    coroutine->behaviour = nullptr;
    if (Coroutine* other = coroutine->waitingFor)
    {
        other->waiter = nullptr;
        coroutine->waitingFor = nullptr;
        CoroutineRelease(coroutine);
    }
    else if (WaitsOnOperation(coroutine))
    {
        // The operation's count is dropped here, so its clean-up must never
        // run: a step still holding the record would see it released twice.
        coroutine->asyncOperation->Completion() = ObjectCallback{};
        CoroutineRelease(coroutine);
    }
}

struct NameMatch
{
    const char* name;
};

int MatchesName(void* userData, void* matchData)
{
    const Coroutine* coroutine = static_cast<const Coroutine*>(userData);
    const char* name = static_cast<NameMatch*>(matchData)->name;
    return !coroutine->method.IsNull() && std::strcmp(ScriptMethodGetName(coroutine->method.method), name) == 0;
}

int MatchesEnumerator(void* userData, void* matchData)
{
    return static_cast<const Coroutine*>(userData)->enumerator == matchData;
}

int MatchesRecord(void* userData, void* matchData) { return userData == matchData; }

struct RequestWaitMatch
{
    DelayedCallMatch match;
    void* matchData;
};

int MatchesRequestWaiter(void* pollUserData, void* matchData)
{
    const RequestWaitMatch* wait = static_cast<const RequestWaitMatch*>(matchData);
    return wait->match(Registered<CoroutineYieldSlots>().requestWaiterOf(pollUserData), wait->matchData);
}

// A coroutine waiting for a web request has no resumption scheduled: its
// wait is the request's poll, which must go too, or the stopped coroutine
// would be continued (and fail) once the request is done.
void CancelResumptions(MonoBehaviour& behaviour, DelayedCallMatch match, void* matchData)
{
    DelayedCallManager* calls = DelayedCallManagerInstance();
    if (calls == nullptr)
        return;
    calls->CancelCalls(&behaviour, CoroutineContinue, match, matchData);
    if (Registered<CoroutineYieldSlots>().requestPollCallback != nullptr && Registered<CoroutineYieldSlots>().requestWaiterOf != nullptr)
    {
        RequestWaitMatch wait{match, matchData};
        calls->CancelCalls(&behaviour, Registered<CoroutineYieldSlots>().requestPollCallback, MatchesRequestWaiter, &wait);
    }
}

void* StartIfEnumeratorSlot(MonoBehaviour& behaviour, MonoObject* result, MonoMethod* method)
{
    return StartCoroutineIfEnumerator(behaviour, ScriptingMethod{method, 1}, result);
}

void StopAllSlot(MonoBehaviour& behaviour) { StopAllCoroutines(behaviour); }

const ScriptCoroutineSlots kBehaviourCoroutineSlots = {StartIfEnumeratorSlot, StopAllSlot};

void ReleaseFromScript(Coroutine* coroutine)
{
    // A finalizer queues whatever its object's field held: a forged address,
    // or a record another object's release already let go, is left alone.
    if (coroutine == nullptr || gOwnedRecords.count(coroutine) == 0 || coroutine->ownedByScript == 0)
        return;
    UnlinkOwned(coroutine);
    if (coroutine->refCount > 0)
    {
        coroutine->ownedByScript = 0;
        return;
    }
    if (coroutine->IsInList())
    {
        LogString(kLogModeAssert, "coroutine->IsInList()");
        Unlink(coroutine);
    }
    DeleteRecord(coroutine);
}
} // namespace


Coroutine* CreateCoroutine(MonoBehaviour& behaviour, MonoObject* enumerator, const ScriptingMethod& method)
{
    const ScriptingMethod* moveNextEntry = BuiltinMethodOf(kBuiltinIEnumeratorMoveNext);
    const ScriptingMethod* currentEntry = BuiltinMethodOf(kBuiltinIEnumeratorCurrent);
    ScriptingMethod moveNext = moveNextEntry != nullptr && !moveNextEntry->IsNull()
                                   ? ScriptObjectVirtualMethod(enumerator, moveNextEntry->method)
                                   : kNullScriptingMethod;
    ScriptingMethod current = currentEntry != nullptr && !currentEntry->IsNull()
                                  ? ScriptObjectVirtualMethod(enumerator, currentEntry->method)
                                  : kNullScriptingMethod;
    if (moveNext.IsNull() || current.IsNull())
    {
        if (!method.IsNull())
            LogStringFormat(kLogModeMessage, behaviour.GetInstanceID(), "Coroutine '%s' couldn't be started!",
                            ScriptMethodGetName(method.method));
        else
            LogString(kLogModeMessage, "Coroutine couldn't be started!", behaviour.GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = new Coroutine{};
    ++gLiveRecords;
    coroutine->enumerator = enumerator;
    coroutine->enumeratorHandle = ScriptGCHandleNewPinned(enumerator);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->behaviour = &behaviour;
    coroutine->refCount = 1;
    Link(behaviour.Coroutines(), coroutine);

    CoroutineStep(coroutine);
    const int count = coroutine->refCount;
    CoroutineRelease(coroutine);
    return count < 2 ? nullptr : coroutine;
}

Coroutine* StartCoroutineIfEnumerator(MonoBehaviour& behaviour, const ScriptingMethod& method, MonoObject* returned)
{
    MonoClass* enumeratorClass = Builtin(kBuiltinIEnumerator);
    if (returned == nullptr || method.IsNull() || enumeratorClass == nullptr ||
        ScriptClassFromType(ScriptMethodGetReturnType(method.method)) != enumeratorClass)
        return nullptr;
    return CreateCoroutine(behaviour, returned, method);
}

MonoObject* WrapCoroutineRecord(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    const int offset = gRecordField.Offset();
    MonoClass* klass = Builtin(kBuiltinCoroutine);
    if (klass == nullptr || offset < 0)
        return nullptr;
    MarkCoroutineHeldByScript(coroutine);
    MonoObject* managed = ScriptObjectNew(klass);
    FieldAt<Coroutine*>(managed, offset) = coroutine;
    return managed;
}

namespace
{
bool ActiveInHierarchy(MonoBehaviour& behaviour)
{
    Qorta::GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

MonoObject* StartCoroutineManaged(MonoBehaviour& behaviour, MonoObject* enumerator)
{
    if (!ActiveInHierarchy(behaviour))
    {
        LogStringFormat(kLogModeError, behaviour.GetInstanceID(),
                        "Coroutine couldn't be started because the the game object '%s' is inactive!",
                        behaviour.GetObjectName());
        return nullptr;
    }
    return WrapCoroutineRecord(CreateCoroutine(behaviour, enumerator, kNullScriptingMethod));
}

Coroutine* StartCoroutineByName(MonoBehaviour& behaviour, const char* name, MonoObject* argument)
{
    if (!ActiveInHierarchy(behaviour))
    {
        LogStringFormat(kLogModeError, behaviour.GetInstanceID(),
                        "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                        behaviour.GetObjectName());
        return nullptr;
    }
    ScriptingMethod method = behaviour.MethodByName(name);
    if (method.IsNull())
    {
        LogStringFormat(kLogModeError, behaviour.GetInstanceID(), "Coroutine '%s' couldn't be started!", name);
        return nullptr;
    }
    return static_cast<Coroutine*>(behaviour.CallMethodOrStartCoroutine(method, argument));
}

MonoObject* StartCoroutineByNameManaged(MonoBehaviour& behaviour, const char* name, MonoObject* argument)
{
    return WrapCoroutineRecord(StartCoroutineByName(behaviour, name, argument));
}

void CoroutineContinue(Object* owner, void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    if (owner == nullptr || owner != coroutine->behaviour)
    {
        LogString(kLogModeError, "Coroutine continue failure");
        return;
    }
    CoroutineStep(coroutine);
}

namespace
{
// Drops one count; at the last, lets the record go and answers its waiter,
// whose wait that was (null otherwise).
Coroutine* ReleaseCoroutineOnce(Coroutine* coroutine)
{
    if (--coroutine->refCount > 0)
        return nullptr;
    coroutine->isDone = 1;
    Coroutine* waiter = coroutine->waiter;
    if (waiter != nullptr)
    {
        coroutine->waiter = nullptr;
        waiter->waitingFor = nullptr;
    }
    if (Coroutine* other = coroutine->waitingFor)
    {
        other->waiter = nullptr;
        coroutine->waitingFor = nullptr;
    }
    Unlink(coroutine);
    if (AsyncOperation* operation = coroutine->asyncOperation)
    {
        // Cleared without its clean-up (this release is the clean-up), and
        // only while it is still this record's: a completed operation has
        // cleared it already.
        if (WaitsOnOperation(coroutine))
            operation->Completion() = ObjectCallback{};
        coroutine->asyncOperation = nullptr;
        operation->DropReference();
    }
    if (coroutine->enumeratorHandle != 0)
        ScriptGCHandleFree(coroutine->enumeratorHandle);
    coroutine->enumeratorHandle = 0;
    coroutine->enumerator = nullptr;
    if (coroutine->ownedByScript == 0)
        DeleteRecord(coroutine);
    return waiter;
}
} // namespace

void CoroutineRelease(void* record)
{
    // The last release of a record releases its waiter's wait: a loop, not a
    // recursion, so a long chain of waiters cannot overflow the stack.
    for (Coroutine* coroutine = static_cast<Coroutine*>(record); coroutine != nullptr;)
        coroutine = ReleaseCoroutineOnce(coroutine);
}

void StopCoroutineByName(MonoBehaviour& behaviour, const char* name)
{
    NameMatch match{name};
    CancelResumptions(behaviour, MatchesName, &match);
    for (Coroutine* coroutine = behaviour.Coroutines().first; coroutine != nullptr; coroutine = coroutine->next)
        if (MatchesName(coroutine, &match))
        {
            CoroutineStop(coroutine);
            return;
        }
}

void StopCoroutineByEnumerator(MonoBehaviour& behaviour, MonoObject* enumerator)
{
    if (enumerator == nullptr)
        return;
    CancelResumptions(behaviour, MatchesEnumerator, enumerator);
    for (Coroutine* coroutine = behaviour.Coroutines().first; coroutine != nullptr; coroutine = coroutine->next)
        if (coroutine->enumerator == enumerator)
        {
            CoroutineStop(coroutine);
            return;
        }
}

void StopCoroutineRecord(MonoBehaviour& behaviour, Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    CancelResumptions(behaviour, MatchesRecord, coroutine);
    CoroutineStop(coroutine);
}

void StopAllCoroutines(MonoBehaviour& behaviour)
{
    CoroutineList& list = behaviour.Coroutines();
    if (list.IsEmpty())
        return;
    if (DelayedCallManager* calls = DelayedCallManagerInstance())
        calls->CancelCallsEither(&behaviour, CoroutineContinue, Registered<CoroutineYieldSlots>().requestPollCallback);
    while (!list.IsEmpty())
        CoroutineStop(list.first);
}

void MarkCoroutineHeldByScript(Coroutine* coroutine)
{
    if (coroutine->ownedByScript == 0)
        LinkOwned(coroutine);
    coroutine->ownedByScript = 1;
}

void QueueCoroutineReleaseFromScript(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    Mutex::AutoLock lock(gReleaseMutex);
    if (!gScriptsEnded)
        gPendingReleases.push_back(coroutine);
}

void DrainCoroutineReleases()
{
    std::vector<Coroutine*> releases;
    {
        Mutex::AutoLock lock(gReleaseMutex);
        releases.swap(gPendingReleases);
    }
    for (Coroutine* coroutine : releases)
        ReleaseFromScript(coroutine);
}

int PendingCoroutineReleaseCount()
{
    Mutex::AutoLock lock(gReleaseMutex);
    return (int)gPendingReleases.size();
}

bool IsCoroutineReleaseQueued(const Coroutine* coroutine)
{
    Mutex::AutoLock lock(gReleaseMutex);
    for (const Coroutine* queued : gPendingReleases)
        if (queued == coroutine)
            return true;
    return false;
}

void ReleaseCoroutinesHeldByScripts()
{
    // The flag goes up with the queue taken in one step, so a finalizer that
    // is still running cannot queue a record this frees.
    std::vector<Coroutine*> releases;
    {
        Mutex::AutoLock lock(gReleaseMutex);
        gScriptsEnded = true;
        releases.swap(gPendingReleases);
    }
    for (Coroutine* coroutine : releases)
        ReleaseFromScript(coroutine);
    while (gFirstOwned != nullptr)
        ReleaseFromScript(gFirstOwned);
}

int LiveCoroutineRecordCount() { return gLiveRecords; }

void QueueCoroutineReleaseOfManagedObject(MonoObject* managed)
{
    // The finalizer thread: the field is read as it stands, and checked when
    // the release is done on the main thread. It is found through the
    // handle's own class, never the script manager or the main thread's
    // field cache: the finalizer thread still runs while the exit path
    // destroys the manager, and may be half-way through a finalizer when the
    // manager goes.
    MonoClass* handleClass = managed != nullptr ? ScriptObjectGetClass(managed) : nullptr;
    MonoClassField* field = handleClass != nullptr ? ScriptClassGetFieldFromName(handleClass, gRecordField.name) : nullptr;
    QueueCoroutineReleaseFromScript(field != nullptr ? FieldAt<Coroutine*>(managed, ScriptFieldGetOffset(field)) : nullptr);
}

Coroutine* CoroutineOfManagedObject(MonoObject* managed)
{
    if (managed == nullptr)
        return nullptr;
    const int offset = gRecordField.Offset();
    Coroutine* coroutine = offset >= 0 ? FieldAt<Coroutine*>(managed, offset) : nullptr;
    return gOwnedRecords.count(coroutine) != 0 ? coroutine : nullptr;
}

void InstallCoroutines()
{
    Registered<ScriptCoroutineSlots>() = kBehaviourCoroutineSlots;
    SetDelayedCallPassPrologue(DrainCoroutineReleases);
}
