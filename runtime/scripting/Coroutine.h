// Coroutines: script methods returning an enumerator that the engine steps.
// Each resumption is a delayed call of the DelayedCallManager, so coroutines
// resume in the delayed-call passes of the frame; what a step yields decides
// the pass and the delay. A record lives while anything holds it (the running
// step, a scheduled resumption, a waiting coroutine, a waited-on operation)
// and, once a managed Coroutine refers to it, until that object is finalized.
#pragma once

#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <cstdint>

class AsyncOperation;
class MonoBehaviour;

struct Coroutine
{
    // Membership in the owner's list; both null when unlinked.
    Coroutine* previous;
    Coroutine* next;
    MonoObject* enumerator;
    uint32_t enumeratorHandle; // pinned: keeps the enumerator alive
    ScriptingMethod method;    // empty when started from an enumerator
    ScriptingMethod moveNext;
    ScriptingMethod current;
    MonoBehaviour* behaviour; // null once stopped
    int refCount;
    int ownedByScript;
    uint8_t isDone;
    Coroutine* waiter;     // the one coroutine waiting for this one
    Coroutine* waitingFor; // the coroutine this one waits for
    AsyncOperation* asyncOperation;
    // Membership in the list of records a managed Coroutine refers to.
    Coroutine* previousOwned;
    Coroutine* nextOwned;

    bool IsInList() const { return previous != nullptr || next != nullptr; }
};

// The behaviour's running coroutines in start order.
struct CoroutineList
{
    Coroutine* first = nullptr;
    Coroutine* last = nullptr;
    bool IsEmpty() const { return first == nullptr; }
};


// Creates and runs the first step; null when nothing keeps it running (it
// finished, failed, or never yielded).
Coroutine* CreateCoroutine(MonoBehaviour& behaviour, MonoObject* enumerator, const ScriptingMethod& method);
Coroutine* StartCoroutineIfEnumerator(MonoBehaviour& behaviour, const ScriptingMethod& method, MonoObject* returned);
MonoObject* StartCoroutineManaged(MonoBehaviour& behaviour, MonoObject* enumerator);
Coroutine* StartCoroutineByName(MonoBehaviour& behaviour, const char* name, MonoObject* argument);
MonoObject* StartCoroutineByNameManaged(MonoBehaviour& behaviour, const char* name, MonoObject* argument);
MonoObject* WrapCoroutineRecord(Coroutine* coroutine);

void StopCoroutineByName(MonoBehaviour& behaviour, const char* name);
void StopCoroutineByEnumerator(MonoBehaviour& behaviour, MonoObject* enumerator);
void StopCoroutineRecord(MonoBehaviour& behaviour, Coroutine* coroutine);
void StopAllCoroutines(MonoBehaviour& behaviour);

// The delayed-call callback and clean-up of every resumption.
void CoroutineContinue(Object* owner, void* coroutine);
void CoroutineRelease(void* coroutine);

// The managed Coroutine lets go of its record. Any thread: the release is
// queued and done on the main thread before the next delayed-call pass, as
// records are main-thread state.
void QueueCoroutineReleaseFromScript(Coroutine* coroutine);
// Counts the record as held by a script's handle, as wrapping it for a script
// does: only such records are taken by the handle's release. Main thread.
void MarkCoroutineHeldByScript(Coroutine* coroutine);
// The same for the record a managed Coroutine's field names (its finalizer,
// on the runtime's own thread); it needs no script manager.
void QueueCoroutineReleaseOfManagedObject(MonoObject* managed);
void DrainCoroutineReleases();
int PendingCoroutineReleaseCount();
// The runtime has ended: managed Coroutine objects still alive will never be
// finalized, so every record they refer to is let go as their finalizers
// would have (a running one is freed when it ends).
void ReleaseCoroutinesHeldByScripts();
bool IsCoroutineReleaseQueued(const Coroutine* coroutine);
// Records not deleted yet.
int LiveCoroutineRecordCount();
// The record a managed Coroutine holds (null for null, and for an address
// that is no record a Coroutine was given: a field a script wrote). Main thread.
Coroutine* CoroutineOfManagedObject(MonoObject* managed);

// Fills the behaviour's coroutine seam and the delayed-call prologue.
void InstallCoroutines();
