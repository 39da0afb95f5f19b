// Test support: an OpenGL ES 2.0 or 3.0 device on a Mesa context drawing into
// a square RGBA8 framebuffer of a chosen size (with a depth-stencil buffer)
// that stands for the shell's back buffer. A plain object rather than a
// fixture, so that scene fixtures and test hosts can hold one; for scenes
// larger than the 16 x 16 target of GfxDeviceGLES20TestFixture.h. The device
// container's root is the target's own while it is open.
#pragma once

#include "platform/ios/DeviceContainer.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/GfxDeviceGLES30.h"
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"
#include "runtime/gfx/gles/RenderSurfaceGLES30.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/gfx/tests/GlesTestContext.h"
#include "testing/FileTestSupport.h"

#include <GLES2/gl2ext.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// The steps GlesSizedTarget and GfxDeviceGLESFixture share.

// A fresh current context of the kind; false when Mesa gives none.
inline bool OpenGlesTestContext(int kind, std::unique_ptr<GlesTestContext>& context)
{
    const bool es3 = kind == kGfxRendererOpenGLES30;
    ResetGlesCapsState();
    context = std::make_unique<GlesTestContext>(es3 ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2);
    return context->IsOpen();
}

// The caps of the current context, read quietly; no program binaries, so
// that no test reads another's cached shaders.
inline void InitGlesTestCaps(int kind)
{
    {
        ConsoleCapture quiet;
        if (kind == kGfxRendererOpenGLES30)
            InitGles30Caps(GetGfxCaps());
        else
            InitGles20Caps(GetGfxCaps());
    }
    GetGfxCaps().hasProgramBinaries = 0;
    ResetShaderCacheFolder();
}

// A square RGBA8 colour texture and a depth-stencil buffer on one
// framebuffer, left bound. False when the framebuffer is incomplete.
inline bool MakeGlesTargetFramebuffer(int size, GLuint& framebuffer, GLuint& colorTexture, GLuint& depthBuffer)
{
    GL().glGenFramebuffers(1, &framebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GL().glGenTextures(1, &colorTexture);
    GL().glBindTexture(GL_TEXTURE_2D, colorTexture);
    GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    GL().glGenRenderbuffers(1, &depthBuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, size, size);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    GL().glBindTexture(GL_TEXTURE_2D, 0);
    return GL().glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The current device of the kind, drawing into the framebuffer as the
// shell's drawable, under identity matrices over the whole target. The
// device is set as soon as it exists, so that a failure can still be torn
// down; false when the shell gives no colour surface.
inline bool MakeGlesShellDevice(int kind, int size, GLuint framebuffer, GLuint colorTexture, GLuint depthBuffer,
                                GfxDeviceGLESCommon*& device, RenderSurfaceBase*& shellColor,
                                RenderSurfaceBase*& shellDepth)
{
    if (kind == kGfxRendererOpenGLES30)
    {
        GfxDeviceGLES30* es3 = QORTA_NEW(GfxDeviceGLES30, kMemGfxDevice)();
        device = es3;
        SetCurrentGfxDevice(device);
        // The framebuffer stands for the shell's drawable: the default framebuffer.
        shellColor = CreateDisplayColorSurfaceGLES30(nullptr, colorTexture, 0, size, size, true, 1, true);
        shellDepth = CreateDisplayDepthSurfaceGLES30(nullptr, 0, depthBuffer, size, size, true, 1, true);
        RegisterDisplayFramebufferGLES30(es3->Framebuffers(), shellColor, shellDepth, framebuffer);
        SetAndBindDefaultFramebufferGLES30(es3->Framebuffers(), shellColor, shellDepth);
        RenderSurfaceBase* backBuffer = es3->ReadBackBufferColor();
        es3->BindRenderTargets(1, &backBuffer, es3->ReadBackBufferDepth(), 0, -1);
    }
    else
    {
        device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
        SetCurrentGfxDevice(device);
        // The framebuffer stands for the shell's drawable: the back buffer.
        shellColor = CreateShellColorSurface(nullptr, colorTexture, 0, size, size, true, 1, true);
        shellDepth = CreateShellDepthSurface(nullptr, 0, depthBuffer, size, size, true, 1, true);
        if (shellColor == nullptr)
            return false;
        RegisterShellFramebuffer(shellColor, nullptr, framebuffer);
        SetShellBackBuffer(shellColor, shellDepth);
    }
    const Matrix4x4f identity;
    device->AssignProjectionMatrix(identity.GetPtr());
    device->AssignViewMatrix(identity.GetPtr());
    device->AssignWorldMatrix(identity.GetPtr());
    device->AssignViewport(0, 0, size, size);
    return true;
}

// Undoes MakeGlesShellDevice, also a partial one. Objects holding device
// resources must be gone first.
inline void DestroyGlesShellDevice(int kind, GfxDeviceGLESCommon*& device, RenderSurfaceBase*& shellColor,
                                   RenderSurfaceBase*& shellDepth)
{
    if (kind == kGfxRendererOpenGLES30)
    {
        if (device != nullptr)
        {
            FramebufferCacheGLES30& cache = static_cast<GfxDeviceGLES30*>(device)->Framebuffers();
            for (RenderSurfaceBase* surface : {shellColor, shellDepth})
                if (surface != nullptr)
                    cache.PurgeSurface(RenderSurfaceGLES30::FromHandle(surface));
        }
        if (shellColor != nullptr)
            DestroyDisplayColorSurfaceGLES30(shellColor);
        if (shellDepth != nullptr)
            DestroyDisplayDepthSurfaceGLES30(shellDepth);
    }
    else
    {
        if (shellColor != nullptr)
            DeleteShellSurface(shellColor);
        if (shellDepth != nullptr)
            DeleteShellSurface(shellDepth);
    }
    shellColor = shellDepth = nullptr;
    if (device != nullptr)
        SetCurrentGfxDevice(nullptr);
    device = nullptr;
}

// Undoes MakeGlesTargetFramebuffer and OpenGlesTestContext.
inline void CloseGlesTestContext(std::unique_ptr<GlesTestContext>& context, GLuint framebuffer, GLuint colorTexture,
                                 GLuint depthBuffer)
{
    if (context && context->IsOpen())
    {
        GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GL().glDeleteFramebuffers(1, &framebuffer);
        GL().glDeleteTextures(1, &colorTexture);
        GL().glDeleteRenderbuffers(1, &depthBuffer);
    }
    ResetShaderCacheFolder();
    context.reset();
    ResetGlesCapsState();
}

class GlesSizedTarget
{
public:
    // False when Mesa gives no context of the kind (nothing else is made).
    bool Open(int size, int kind = kGfxRendererOpenGLES20)
    {
        m_Size = size;
        m_Kind = kind;
        if (!OpenGlesTestContext(kind, m_Context))
            return false;
        m_PreviousRoot = DeviceContainer::Root();
        m_RootSet = true;
        DeviceContainer::SetRoot(m_DeviceRoot.Path());
        InitGlesTestCaps(kind);
        return MakeGlesTargetFramebuffer(size, m_Framebuffer, m_ColorTexture, m_DepthBuffer) &&
               MakeGlesShellDevice(kind, size, m_Framebuffer, m_ColorTexture, m_DepthBuffer, m_Device, m_ShellColor,
                                   m_ShellDepth);
    }

    // Objects holding device resources must be gone first.
    void Close()
    {
        DestroyGlesShellDevice(m_Kind, m_Device, m_ShellColor, m_ShellDepth);
        CloseGlesTestContext(m_Context, m_Framebuffer, m_ColorTexture, m_DepthBuffer);
        if (m_RootSet)
            DeviceContainer::SetRoot(m_PreviousRoot);
        m_RootSet = false;
    }

    GfxDeviceGLESCommon& Device() { return *m_Device; }
    int Size() const { return m_Size; }

    void Clear(float r, float g, float b, float a)
    {
        const float color[4] = { r, g, b, a };
        m_Device->ClearTargets(kGfxClearAll, color, 1.0f, 0);
    }
    // The whole target, bottom row first, RGBA bytes.
    std::vector<uint8_t> ReadAll() const
    {
        std::vector<uint8_t> rgba((size_t)m_Size * m_Size * 4);
        GL().glReadPixels(0, 0, m_Size, m_Size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

private:
    TemporaryFolder m_DeviceRoot;
    std::unique_ptr<GlesTestContext> m_Context;
    std::string m_PreviousRoot;
    bool m_RootSet = false;
    GfxDeviceGLESCommon* m_Device = nullptr;
    int m_Size = 0;
    int m_Kind = kGfxRendererOpenGLES20;
    GLuint m_Framebuffer = 0;
    GLuint m_ColorTexture = 0;
    GLuint m_DepthBuffer = 0;
    RenderSurfaceBase* m_ShellColor = nullptr;
    RenderSurfaceBase* m_ShellDepth = nullptr;
};
