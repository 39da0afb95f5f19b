// The shader runtime's part in start-up and shut-down. Filled by the owner of
// shaders and materials; empty slots are skipped.
#pragma once

struct ShaderStartupSlots
{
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

ShaderStartupSlots& GetShaderStartupSlots();
