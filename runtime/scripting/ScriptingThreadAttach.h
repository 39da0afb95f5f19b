// Attaching foreign threads (the audio kit's mixer and stream threads) to the
// scripting runtime for the length of a callback. At most four such threads
// are attached at once; nested attaches of one thread are counted.
#pragma once

#include "runtime/core/threads/ThreadID.h"

typedef struct _MonoDomain MonoDomain;
typedef struct _MonoThread MonoThread;

enum { kMaxScriptingAttachedThreads = 4 };

// The calling thread's identifier once attached (or already attached), 0
// when four other threads hold every slot: nothing is attached then. A
// thread the runtime knows already is not attached and takes no slot.
ThreadID ScriptingThreadAttach(MonoDomain* domain);
// Undoes one attach; the runtime thread is detached with the last one. False
// when the calling thread holds no slot.
bool ScriptingThreadDetach();

// Attaches a non-main thread for a scope and detaches it again when it did.
class ScriptingThreadAttachScope
{
public:
    explicit ScriptingThreadAttachScope(MonoDomain* domain);
    ~ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;
    // False on a foreign thread that found no free slot: it must not call scripts.
    bool CanCallScripts() const { return m_CanCall; }

private:
    bool m_Attached = false;
    bool m_CanCall = true;
};

// Tests replace the runtime's attach and detach; null restores them.
typedef MonoThread* (*ScriptThreadAttachFunction)(MonoDomain* domain);
typedef void (*ScriptThreadDetachFunction)(MonoThread* thread);
void SetScriptingThreadAttachFunctions(ScriptThreadAttachFunction attach, ScriptThreadDetachFunction detach);
