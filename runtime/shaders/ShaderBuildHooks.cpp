// The hooks' storage and the per-pass stencil switch.
#include "runtime/shaders/ShaderBuildHooks.h"

namespace Tintwork
{
namespace
{
bool gPerPassStencil = true;
}

ShaderBuildHooks& GetShaderBuildHooks()
{
    static ShaderBuildHooks hooks;
    return hooks;
}

void SetPerPassStencilAllowed(bool allowed) { gPerPassStencil = allowed; }
bool IsPerPassStencilAllowed() { return gPerPassStencil; }
} // namespace Tintwork
