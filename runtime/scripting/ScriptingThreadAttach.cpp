/*
 * Keeps a fixed table of the threads attached here, each with a nesting count, under one mutex. An
 * attach raises the calling thread's count or claims a free slot; a detach lowers it and, at zero,
 * detaches the runtime thread and frees the slot. Both act on the calling thread, so a detach must
 * run on the thread that attached, as the scope class does from its destructor.
 */
#include "runtime/scripting/ScriptingThreadAttach.h"

#include "runtime/core/threads/Mutex.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <pthread.h>

namespace
{
struct AttachedThread
{
    ThreadID thread;
    MonoThread* runtimeThread;
    int count;
};

Mutex& TableMutex()
{
    static Mutex mutex;
    return mutex;
}

AttachedThread gThreads[kMaxScriptingAttachedThreads];
ScriptThreadAttachFunction gAttach = nullptr;
ScriptThreadDetachFunction gDetach = nullptr;

// The count alone marks a slot as taken, so the thread field is compared only after this test.
bool IsFree(const AttachedThread& slot) { return slot.count == 0; }
} // namespace

void SetScriptingThreadAttachFunctions(ScriptThreadAttachFunction attach, ScriptThreadDetachFunction detach)
{
    Mutex::AutoLock lock(TableMutex());
    gAttach = attach;
    gDetach = detach;
}

ThreadID ScriptingThreadAttach(MonoDomain* domain)
{
    Mutex::AutoLock lock(TableMutex());
    ThreadID self = CurrentThreadID();
    AttachedThread* free = nullptr;
    // The search goes on past a free slot because the caller's own may lie behind it: with slot 0
    // released and slot 1 its own, stopping early would claim a second one.
    for (AttachedThread& slot : gThreads)
    {
        if (!IsFree(slot) && pthread_equal(slot.thread, self))
        {
            ++slot.count;
            return slot.thread;
        }
        if (free == nullptr && IsFree(slot))
            free = &slot;
    }
    // A thread the runtime already knows (one it made, or one attached by
    // someone else) is used as it is: attaching it again and detaching it
    // afterwards would take it from its owner. It takes no slot, so the
    // matching detach leaves it alone.
    if (ScriptCurrentThreadIsAttached())
        return self;
    if (free == nullptr)
        return 0;
    free->thread = self;
    free->runtimeThread = gAttach != nullptr ? gAttach(domain) : ScriptAttachCurrentThread(domain);
    free->count = 1;
    return free->thread;
}

bool ScriptingThreadDetach()
{
    Mutex::AutoLock lock(TableMutex());
    ThreadID self = CurrentThreadID();
    for (AttachedThread& slot : gThreads)
    {
        if (IsFree(slot) || !pthread_equal(slot.thread, self))
            continue;
        if (--slot.count == 0)
        {
            if (gDetach != nullptr)
                gDetach(slot.runtimeThread);
            else
                ScriptDetachThread(slot.runtimeThread);
            slot = AttachedThread{};
        }
        return true;
    }
    return false;
}

ScriptingThreadAttachScope::ScriptingThreadAttachScope(MonoDomain* domain)
{
    if (CurrentThreadIsMainThread())
        return;
    // A thread the runtime already knew also yields a nonzero identifier; the destructor's detach
    // then finds no slot and changes nothing.
    m_Attached = ScriptingThreadAttach(domain) != 0;
    m_CanCall = m_Attached;
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    if (m_Attached)
        ScriptingThreadDetach();
}
