// The OpenGL ES back end's extension string, which joins the engine with the
// back end; while the slot is empty no extension is present.
#pragma once

struct GLExtensionSlots
{
    bool (*HasGLExtensionString)(const char* name);
};

GLExtensionSlots& GetGLExtensionSlots();
