// The base of every operation that scripts can wait on (isDone, progress,
// priority, allowSceneActivation): a shared reference count and the record of
// who is told when the operation completes.
#pragma once

#include <atomic>
#include <cstdint>

class Object;

typedef void (*ObjectCallbackFunction)(Object* object, void* userData);
typedef void (*ObjectCleanupFunction)(void* userData);

// Who hears of the completion: filled by the scripting side when a coroutine
// waits on the operation, empty otherwise.
struct ObjectCallback
{
    ObjectCallbackFunction callback = nullptr;
    ObjectCleanupFunction cleanup = nullptr;
    void* userData = nullptr;
    int instanceID = 0;

    void Set(ObjectCallbackFunction function, ObjectCleanupFunction cleanupFunction, void* data, int receiverID)
    {
        callback = function;
        cleanup = cleanupFunction;
        userData = data;
        instanceID = receiverID;
    }
    // Calls the callback with the receiver when it is still alive, then the
    // clean-up; both are cleared, so a second call does nothing.
    void Invoke();
    // The clean-up alone: the receiver never hears of the operation.
    void Cancel();
};

class AsyncOperation
{
public:
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    // Any thread. The operation starts with one reference, its creator's;
    // dropping the last deletes it.
    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst); }
    void DropReference();
    int ReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    virtual bool QueryIsDone() { return m_Done.load(std::memory_order_seq_cst) != 0; }
    virtual float QueryProgress() { return std::atomic_ref<float>(m_Progress).load(std::memory_order_relaxed); }
    virtual int QueryPriority() { return m_Priority.load(std::memory_order_relaxed); }
    virtual void AssignPriority(int priority) { m_Priority.store(priority, std::memory_order_relaxed); }
    virtual bool QueryAllowSceneActivation() { return true; }
    virtual void AssignAllowSceneActivation(bool) {}

    ObjectCallback& Completion() { return m_Completion; }

protected:
    virtual ~AsyncOperation() = default;

    void SetProgress(float progress) { std::atomic_ref<float>(m_Progress).store(progress, std::memory_order_relaxed); }
    // The final progress is visible before "done" to whoever sees "done".
    void MarkDone(float progress = 1.0f)
    {
        SetProgress(progress);
        m_Done.store(1, std::memory_order_seq_cst);
    }
    // Where the loads write the progress fraction while they run.
    float* ProgressAddress() { return &m_Progress; }

private:
    std::atomic<int> m_ReferenceCount{1};
    ObjectCallback m_Completion;
    std::atomic<int> m_Priority{0};
    std::atomic<uint8_t> m_Done{0};
    alignas(std::atomic_ref<float>::required_alignment) float m_Progress = 0.0f;
};
