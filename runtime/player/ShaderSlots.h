// Shaders and materials as the player loop uses them. Filled by their owner;
// an empty slot is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

struct ShaderSlots
{
    // Once a frame: shaders whose programs are missing switch to their fallbacks.
    void (*FallbackShadersWithMissingPrograms)();
    // Start-up and shut-down.
    // The global shader state (properties, keywords) for the whole run.
    void (*InitializeGlobals)();
    void (*CleanupGlobals)();
    // Loads the shader drawn where a shader cannot run.
    void (*LoadErrorShader)();
    // Empties the list of globally cached shader state before every object goes.
    void (*ClearGlobalCache)();
    // Every live material drops its cached property sheet and rebuilds it on next use.
    void (*ResetMaterialPropertySheets)();
};

