#include "platform/ios/DeviceObject.h"

void DeviceObject::Release()
{
    if (--m_RetainCount == 0)
        delete this;
}
