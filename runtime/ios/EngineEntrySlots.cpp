// The slots behind the shell's entry points, one record per owning service.
#include "runtime/ios/DisplayListSlots.h"
#include "runtime/ios/DisplaySurfaceSlots.h"
#include "runtime/ios/GLExtensionSlots.h"
#include "runtime/ios/MotionSensorSlots.h"
#include "runtime/ios/NotificationServicesSlots.h"
#include "runtime/ios/ShellInterfaceSlots.h"

// Holds the slot records through which the shell and the engine services reach each other. Each
// record is a function-local static, so it is created zeroed at first use and can be filled during
// static initialisation in any order. Callers get a reference to the one shared record, so what
// one side writes the other sees.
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

DisplaySurfaceSlots& GetDisplaySurfaceSlots(SurfaceBackEnd backEnd)
{
    // One record per back end, indexed directly, so the argument must be below
    // kSurfaceBackEndCount.
    static DisplaySurfaceSlots slots[kSurfaceBackEndCount]{};
    return slots[backEnd];
}

DisplayListSlots& GetDisplayListSlots()
{
    static DisplayListSlots slots{};
    return slots;
}

MotionSensorSlots& GetMotionSensorSlots()
{
    static MotionSensorSlots slots{};
    return slots;
}
