// What the Application calls need of the application shell, filled by the
// shell: opening a URL goes through its scheme check. While a slot is empty
// the call does nothing.
#pragma once

#include "runtime/core/utility/Registration.h"

struct ApplicationBindingSlots
{
    // The URL as the script gave it, UTF-8; true when the system opened it.
    bool (*OpenURL)(const char* url);
};

