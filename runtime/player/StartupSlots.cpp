// The slot records of the services that start-up, quit and the shell's entry
// points call; each owner fills its own.
#include "runtime/ios/HardwareStatsSlots.h"
#include "runtime/ios/InputStartupSlots.h"
#include "runtime/ios/KeyboardSlots.h"
#include "runtime/ios/ShellCallbackSlots.h"
#include "runtime/player/CursorManagerSlots.h"
#include "runtime/player/ScreenshotSlots.h"

#define QORTA_SLOT_RECORD(Type)        \
    Type& Get##Type()                  \
    {                                  \
        static Type slots{};           \
        return slots;                  \
    }

QORTA_SLOT_RECORD(ScreenshotSlots)
QORTA_SLOT_RECORD(CursorManagerSlots)
QORTA_SLOT_RECORD(InputStartupSlots)
QORTA_SLOT_RECORD(KeyboardSlots)
QORTA_SLOT_RECORD(HardwareStatsSlots)
QORTA_SLOT_RECORD(ShellCallbackSlots)
