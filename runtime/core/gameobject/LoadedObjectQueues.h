// The eight awake queues: objects collected by a load, a clone or an
// activation are awoken queue by queue, so that managers wake before assets,
// physics bodies before the rest of the scene and scripts last.
#pragma once

#include "runtime/core/object/Object.h"

#include <cstddef>

class LoadedObjectQueues
{
public:
    enum { kQueueCount = 8, kScriptQueue = 7 };

    struct Entry
    {
        Object* object;
        int instanceID;
        ClassID classID;
    };

    explicit LoadedObjectQueues(MemoryLabel label = kMemTempAlloc) { Init(label); }
    ~LoadedObjectQueues() { ClearAll(); }
    LoadedObjectQueues(const LoadedObjectQueues&) = delete;
    LoadedObjectQueues& operator=(const LoadedObjectQueues&) = delete;

    void Init(MemoryLabel label);
    void Reserve(size_t count);
    void Add(Object* object);
    void RegisterAll();
    void AwakeAll(int mode);
    void AwakeQueue(int index, int mode);
    void AwakeAllScriptOrdered(int mode);
    void Clear(int index);
    void ClearAll();

    static int QueueForClassID(ClassID classID);
    int QueueSize(int index) const { return m_Queues[index].size; }
    const Entry& QueueEntry(int index, int i) const { return m_Queues[index].entries[i]; }

private:
    // A growable array under the label chosen at creation (the loading
    // thread fills queues that the main thread frees, so the label matters).
    struct Queue
    {
        Entry* entries = nullptr;
        int size = 0;
        int capacity = 0;
    };
    void Grow(Queue& queue, int capacity);
    void AwakeEntries(Queue& queue, int mode);

    Queue m_Queues[kQueueCount];
    MemoryLabel m_Label = kMemTempAlloc;
};

// The execution order of a behaviour's script; the scripting bridge installs
// the query, without one every script counts as order 0.
typedef int (*ScriptExecutionOrderQuery)(Object* behaviour);
void SetScriptExecutionOrderQuery(ScriptExecutionOrderQuery query);
int ScriptExecutionOrderOf(Object* behaviour);
