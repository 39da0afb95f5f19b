// The reference count and the completion record of asynchronous operations.
#include "runtime/scene/object/AsyncOperation.h"

#include "runtime/scene/object/Object.h"

void ObjectCallback::Invoke()
{
    ObjectCallbackFunction function = callback;
    ObjectCleanupFunction cleanupFunction = cleanup;
    void* data = userData;
    callback = nullptr;
    cleanup = nullptr;
    if (function != nullptr)
    {
        Object* receiver = Object::InstanceIDToObjectNoLock(instanceID);
        if (receiver != nullptr)
            function(receiver, data);
    }
    if (cleanupFunction != nullptr)
        cleanupFunction(data);
}

void ObjectCallback::Cancel()
{
    ObjectCleanupFunction cleanupFunction = cleanup;
    callback = nullptr;
    cleanup = nullptr;
    if (cleanupFunction != nullptr)
        cleanupFunction(userData);
}

void AsyncOperation::DropReference()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}
