// The controller manager's holder and its allocator, which hands the kit's
// controller library straight to the C library's heap.
#include "runtime/physics/ControllerManagerHolder.h"

#include "platform/physics/ControllerManager.h"

#include <cstdlib>

namespace
{
// Keeps one controller manager behind a file-local pointer: creating it twice or releasing it
// twice does nothing, and the getter gives null outside that span. The manager's allocator sits in
// the same holder and so lives as long as the manager.
class ControllerManagerAllocator : public qphys::Allocator
{
public:
    void* allocate(size_t size, size_t alignment) override
    {
        // posix_memalign needs at least pointer alignment: with 8-byte pointers a request for 4
        // becomes 8, while 16 stays.
        void* memory = nullptr;
        return posix_memalign(&memory, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0 ? memory
                                                                                                         : nullptr;
    }
    void release(void* memory) override { std::free(memory); }
};

struct ControllerManagerHolder
{
    ControllerManagerAllocator allocator;
    qphys::ControllerManager* manager = nullptr;
};

ControllerManagerHolder* gHolder = nullptr;
} // namespace

void CreateControllerManager()
{
    if (gHolder != nullptr)
        return;
    gHolder = new ControllerManagerHolder();
    gHolder->manager = qphys::createControllerManager(gHolder->allocator);
}

void ReleaseControllerManager()
{
    if (gHolder == nullptr)
        return;
    // The manager goes first, while its allocator still exists.
    if (gHolder->manager != nullptr)
        qphys::releaseControllerManager(*gHolder->manager);
    delete gHolder;
    gHolder = nullptr;
}

qphys::ControllerManager* GetControllerManager() { return gHolder != nullptr ? gHolder->manager : nullptr; }
