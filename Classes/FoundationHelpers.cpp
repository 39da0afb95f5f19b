#include "Classes/FoundationHelpers.h"

#include "platform/ios/DeviceObject.h"

extern "C" void* QortaNSObject_RetainObject(void* object)
{
    if (object != nullptr)
        static_cast<DeviceObject*>(object)->Retain();
    return object;
}

extern "C" void QortaNSObject_ReleaseObject(void* object)
{
    if (object != nullptr)
        static_cast<DeviceObject*>(object)->Release();
}

extern "C" int QortaNSError_Code(void* error)
{
    return error != nullptr ? static_cast<DeviceError*>(static_cast<DeviceObject*>(error))->Code() : 0;
}

extern "C" const char* QortaNSError_Description(void* error)
{
    return error != nullptr
               ? static_cast<DeviceError*>(static_cast<DeviceObject*>(error))->LocalizedDescription().c_str()
               : nullptr;
}

extern "C" const char* QortaNSError_Reason(void* error)
{
    return error != nullptr
               ? static_cast<DeviceError*>(static_cast<DeviceObject*>(error))->LocalizedFailureReason().c_str()
               : nullptr;
}

extern "C" const char* QortaNSNotification_Name(void* notification)
{
    return notification != nullptr
               ? static_cast<DeviceNotificationObject*>(static_cast<DeviceObject*>(notification))->Name().c_str()
               : nullptr;
}
