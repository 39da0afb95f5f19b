#include "platform/ios/DeviceObject.h"

#include <mutex>
#include <unordered_set>

namespace
{
struct LiveObjects
{
    std::mutex mutex;
    std::unordered_set<const void*> addresses;
};

// Kept to the end of the process: finalizers may release late.
LiveObjects& Live()
{
    static LiveObjects* live = new LiveObjects();
    return *live;
}
} // namespace

DeviceObject::DeviceObject()
{
    LiveObjects& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.addresses.insert(this);
}

DeviceObject::~DeviceObject()
{
    LiveObjects& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.addresses.erase(this);
}

DeviceObject* DeviceObject::LiveAt(const void* address)
{
    if (address == nullptr)
        return nullptr;
    LiveObjects& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    return live.addresses.count(address) != 0 ? static_cast<DeviceObject*>(const_cast<void*>(address)) : nullptr;
}

void DeviceObject::Release()
{
    // The last holder sees every other holder's writes before it destroys.
    if (m_RetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}
