// What the shader build and pass application ask of the layers that own
// shader assets, render settings and cameras. Those layers fill the hooks at
// start-up; until then lookups find nothing, the global fog is off and there
// is no error shader.
#pragma once

#include "runtime/core/memory/DynamicArray.h"

class Shader;

namespace Tintwork
{
class RuntimeShader;

// The shader assets a build found by name, in order.
typedef DynamicArray<Shader*> ShaderDependencyList;

enum ShaderLookupMode
{
    kShaderLookupByName = 0,     // look up by name and add what is found to the list
    kShaderLookupDependencies = 1 // search the given list only
};

struct ShaderBuildHooks
{
    // True when a shader of that name exists; runtime is its runtime form,
    // null while that shader's own build is under way. Saves and restores
    // the current shader name around a nested build.
    bool (*findShaderForBuild)(const char* name, ShaderDependencyList& dependencies, int mode, Shader* asset,
                               RuntimeShader** runtime) = nullptr;
    // The built-in error shader's runtime form, or null.
    RuntimeShader* (*errorShader)() = nullptr;
    // A shader drew a fragment program without its vertex program.
    void (*recordShaderMissingPrograms)(const Shader* shader) = nullptr;
    // The render settings' fog mode (0 off).
    int (*globalFogMode)() = nullptr;
};

ShaderBuildHooks& GetShaderBuildHooks();

// Passes apply their own stencil settings unless a render loop that draws
// with its own stencil turned this off. On by default.
void SetPerPassStencilAllowed(bool allowed);
bool IsPerPassStencilAllowed();
} // namespace Tintwork
