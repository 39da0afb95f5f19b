// The local and remote notification services, which join the engine later.
// The shell hands over its notification objects as opaque handles; while a
// slot is empty the call is dropped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct NotificationServicesSlots
{
    void (*AppendReceivedLocalNotification)(const void* notification);
    void (*AppendReceivedRemoteNotification)(const void* payload);
    void (*DidRegisterForRemoteNotifications)(const void* deviceToken);
    void (*DidFailToRegisterForRemoteNotifications)(const void* error);
};

