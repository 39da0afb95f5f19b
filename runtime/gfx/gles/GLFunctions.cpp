// The core entry-point table and its loading.
#include "runtime/gfx/gles/GLFunctions.h"

#include "runtime/gfx/gles/GLEntryPoints.h"

GLFunctions* gGLFunctions = nullptr;

namespace
{
const char* const kGLFunctionNames[] = {
#define QORTA_GL_NAME(type, name) #name,
    QORTA_GL_FUNCTIONS(QORTA_GL_NAME)
#undef QORTA_GL_NAME
};
} // namespace

const char* GetGLFunctionName(int index)
{
    // The index is signed, so both ends are checked before the array is read.
    return index >= 0 && index < kGLFunctionCount ? kGLFunctionNames[index] : nullptr;
}

void LoadGLFunctions(GLFunctions& table)
{
// The member and the looked-up text come from one token, so they cannot disagree. The result is
// stored as it comes, null included.
#define QORTA_GL_LOAD(type, name) table.name = reinterpret_cast<type>(LookupGLEntryPoint(#name));
    QORTA_GL_FUNCTIONS(QORTA_GL_LOAD)
#undef QORTA_GL_LOAD
}

void SetActiveGLFunctions(GLFunctions* table)
{
    gGLFunctions = table;
}
