// What the engine needs of the user-authorization requests before they are
// built: finishing the pending request once its last answer came in. Filled
// by the authorization code; skipped while empty.
#pragma once

#include "runtime/core/utility/Registration.h"

struct UserAuthorizationSlots
{
    // Completes the pending request (the scripts see its result).
    void (*finishUserAuthorization)();
};

