// One process-wide pointer: program creation reads it on the thread that
// runs the shader loader.
#include "runtime/gfx/CurrentLoadingShader.h"

namespace
{
const char* gCurrentLoadingShaderName = nullptr;
}

const char* CurrentLoadingShaderName()
{
    return gCurrentLoadingShaderName != nullptr ? gCurrentLoadingShaderName : "";
}

void SetCurrentLoadingShaderName(const char* name)
{
    gCurrentLoadingShaderName = name;
}
