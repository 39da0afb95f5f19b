// Shaders and materials as the player loop uses them. Filled by their owner;
// an empty slot is skipped.
#pragma once

struct ShaderSlots
{
    // Once a frame: shaders whose programs are missing switch to their fallbacks.
    void (*FallbackShadersWithMissingPrograms)();
};

ShaderSlots& GetShaderSlots();
