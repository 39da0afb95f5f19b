/*
 * Holds the single screen slot table, whose entries start out null.
 */
#include "runtime/ios/ScreenSlots.h"

ScreenSlots& GetScreenSlots()
{
    static ScreenSlots slots = {};
    return slots;
}
