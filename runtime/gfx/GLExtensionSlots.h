// The OpenGL ES back end's extension string, which joins the engine with the
// back end; while the slot is empty no extension is present.
#pragma once

#include "runtime/core/utility/Registration.h"

struct GLExtensionSlots
{
    bool (*HasGLExtensionString)(const char* name);
};

