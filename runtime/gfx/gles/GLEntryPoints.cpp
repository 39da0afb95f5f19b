// Entry points by name: dlsym on the process image (opened once), then EGL.
#include "runtime/gfx/gles/GLEntryPoints.h"

#include "platform/gpu/EAGLContext.h"

#include <dlfcn.h>

#include <mutex>

namespace
{
void* gProcessImage = nullptr;
std::once_flag gProcessImageOnce;
GLEntryPointResolver gResolver = nullptr;

void* LookupInProcessThenEGL(const char* name)
{
    // dlopen with a null path gives a handle on the running program itself. call_once keeps racing
    // first lookups from opening it twice.
    std::call_once(gProcessImageOnce, [] { gProcessImage = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
    if (gProcessImage)
        if (void* address = dlsym(gProcessImage, name))
            return address;
    return GetEAGLProcAddress(name);
}
} // namespace

void* LookupGLEntryPoint(const char* name)
{
    // An installed resolver replaces both steps: a null from it is final and does not fall through
    // to EGL.
    return gResolver ? gResolver(name) : LookupInProcessThenEGL(name);
}

void SetGLEntryPointResolver(GLEntryPointResolver resolver)
{
    gResolver = resolver;
}
