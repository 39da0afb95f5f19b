#include "platform/ios/DeviceObject.h"

void DeviceObject::Release()
{
    // The last holder sees every other holder's writes before it destroys.
    if (m_RetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}
