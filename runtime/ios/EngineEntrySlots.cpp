// The slots behind the shell's entry points, one record per owning service.
#include "runtime/ios/GLExtensionSlots.h"
#include "runtime/ios/NotificationServicesSlots.h"
#include "runtime/ios/ShellInterfaceSlots.h"

ShellInterfaceSlots& GetShellInterfaceSlots()
{
    static ShellInterfaceSlots slots{};
    return slots;
}

NotificationServicesSlots& GetNotificationServicesSlots()
{
    static NotificationServicesSlots slots{};
    return slots;
}

GLExtensionSlots& GetGLExtensionSlots()
{
    static GLExtensionSlots slots{};
    return slots;
}
