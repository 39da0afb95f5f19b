// A current Mesa context (software rendering) with the engine's GL table
// loaded from it, for tests of the OpenGL ES back end.
#pragma once

#include "platform/gpu/EAGLContext.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"

#include <cstdlib>
#include <memory>

class GlesTestContext
{
public:
    explicit GlesTestContext(EAGLRenderingAPI api)
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        m_Context = EAGLContext::Create(api);
        if (!m_Context || !SetCurrentEAGLContext(m_Context.get()))
            return;
        LoadGLFunctions(m_Functions);
        SetActiveGLFunctions(&m_Functions);
    }
    ~GlesTestContext()
    {
        // The display bridge caches the context a device made current; a later
        // test's context can be made where this one was, and must not be taken
        // for it.
        ForgetMainDisplayContext(m_Context.get());
        SetActiveGLFunctions(nullptr);
        ResetGlesExtensionTables();
        SetCurrentEAGLContext(nullptr);
    }

    bool IsOpen() const { return m_Context != nullptr; }
    const GLFunctions& Functions() const { return m_Functions; }

private:
    std::unique_ptr<EAGLContext> m_Context;
    GLFunctions m_Functions{};
};
