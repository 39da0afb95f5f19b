// Storage of the settings' service slots; every slot starts empty.
#include "runtime/settings/SettingsSlots.h"

namespace
{
} // namespace

