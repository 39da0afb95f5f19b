// Objects that the main thread shares with the render thread: property
// sheets and GPU programs. Either thread may hold a reference; the count
// changes atomically and the last release deletes the object.
#pragma once

#include "runtime/core/memory/MemoryManager.h"

#include <atomic>
#include <cstdint>

class ThreadSharedObject
{
public:
    // The object was made with QORTA_NEW under label; its maker holds the
    // first reference.
    explicit ThreadSharedObject(MemoryLabel label) : m_Label(label) {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;
    virtual ~ThreadSharedObject() = default;

    void AddRef() const { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            QORTA_DELETE(const_cast<ThreadSharedObject*>(this), m_Label);
    }
    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

protected:
    // For copies: the count of the new object starts at 1 whatever the source's.
    MemoryLabel GetMemoryLabel() const { return m_Label; }

private:
    mutable std::atomic<int32_t> m_ReferenceCount{1};
    MemoryLabel m_Label;
};
