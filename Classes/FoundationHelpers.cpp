// Scripts hand these addresses in as plain numbers: each is taken only when it
// names a live device object of the kind the helper reads.
#include "Classes/FoundationHelpers.h"

#include "platform/ios/DeviceObject.h"

namespace
{
// Every entry point passes its address through DeviceObject::LiveAt before using it. The readers
// also go through this cast, which gives null both for an address that is not live and for a live
// object of another kind, and they turn that null into 0 or a null text.
template<class Kind>
const Kind* LiveOfKind(void* object)
{
    return dynamic_cast<const Kind*>(DeviceObject::LiveAt(object));
}
} // namespace

extern "C" void* QortaNSObject_RetainObject(void* object)
{
    if (DeviceObject* live = DeviceObject::LiveAt(object))
        live->Retain();
    // The address comes back unchanged whether or not anything was retained.
    return object;
}

extern "C" void QortaNSObject_ReleaseObject(void* object)
{
    if (DeviceObject* live = DeviceObject::LiveAt(object))
        live->Release();
}

extern "C" int QortaNSError_Code(void* error)
{
    const DeviceError* live = LiveOfKind<DeviceError>(error);
    return live != nullptr ? live->Code() : 0;
}

extern "C" const char* QortaNSError_Description(void* error)
{
    const DeviceError* live = LiveOfKind<DeviceError>(error);
    // The text belongs to the error, so a caller copies it before giving up its hold on the
    // object.
    return live != nullptr ? live->LocalizedDescription().c_str() : nullptr;
}

extern "C" const char* QortaNSError_Reason(void* error)
{
    const DeviceError* live = LiveOfKind<DeviceError>(error);
    return live != nullptr ? live->LocalizedFailureReason().c_str() : nullptr;
}

extern "C" const char* QortaNSNotification_Name(void* notification)
{
    const DeviceNotificationObject* live = LiveOfKind<DeviceNotificationObject>(notification);
    return live != nullptr ? live->Name().c_str() : nullptr;
}
