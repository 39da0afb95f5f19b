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

class GlesSizedTarget
{
public:
    // False when Mesa gives no context of the kind (nothing else is made).
    bool Open(int size, int kind = kGfxRendererOpenGLES20)
    {
        m_Size = size;
        m_Kind = kind;
        const bool es3 = kind == kGfxRendererOpenGLES30;
        // Buffers pooled by earlier users belong to their contexts.
        if (es3)
            DataBufferManagerGLES30::Instance().ForgetAll();
        ResetGlesCapsState();
        m_Context = std::make_unique<GlesTestContext>(es3 ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2);
        if (!m_Context->IsOpen())
            return false;
        m_PreviousRoot = DeviceContainer::Root();
        m_RootSet = true;
        DeviceContainer::SetRoot(m_DeviceRoot.Path());
        {
            ConsoleCapture quiet;
            if (es3)
                InitGles30Caps(GetGfxCaps());
            else
                InitGles20Caps(GetGfxCaps());
        }
        GetGfxCaps().hasProgramBinaries = 0;
        ResetShaderCacheFolder();

        GL().glGenFramebuffers(1, &m_Framebuffer);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        GL().glGenTextures(1, &m_ColorTexture);
        GL().glBindTexture(GL_TEXTURE_2D, m_ColorTexture);
        GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_ColorTexture, 0);
        GL().glGenRenderbuffers(1, &m_DepthBuffer);
        GL().glBindRenderbuffer(GL_RENDERBUFFER, m_DepthBuffer);
        GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, size, size);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthBuffer);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthBuffer);
        GL().glBindTexture(GL_TEXTURE_2D, 0);
        if (GL().glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;

        if (es3)
        {
            GfxDeviceGLES30* device = QORTA_NEW(GfxDeviceGLES30, kMemGfxDevice)();
            m_Device = device;
            SetCurrentGfxDevice(m_Device);
            // The framebuffer stands for the shell's drawable: the default framebuffer.
            m_ShellColor = CreateDisplayColorSurfaceGLES30(nullptr, m_ColorTexture, 0, size, size, true, 1, true);
            m_ShellDepth = CreateDisplayDepthSurfaceGLES30(nullptr, 0, m_DepthBuffer, size, size, true, 1, true);
            RegisterDisplayFramebufferGLES30(device->Framebuffers(), m_ShellColor, m_ShellDepth, m_Framebuffer);
            SetAndBindDefaultFramebufferGLES30(device->Framebuffers(), m_ShellColor, m_ShellDepth);
            RenderSurfaceBase* backBuffer = device->ReadBackBufferColor();
            device->BindRenderTargets(1, &backBuffer, device->ReadBackBufferDepth(), 0, -1);
        }
        else
        {
            m_Device = QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
            SetCurrentGfxDevice(m_Device);
            m_ShellColor = CreateShellColorSurface(nullptr, m_ColorTexture, 0, size, size, true, 1, true);
            m_ShellDepth = CreateShellDepthSurface(nullptr, 0, m_DepthBuffer, size, size, true, 1, true);
            if (m_ShellColor == nullptr)
                return false;
            RegisterShellFramebuffer(m_ShellColor, nullptr, m_Framebuffer);
            SetShellBackBuffer(m_ShellColor, m_ShellDepth);
        }
        const Matrix4x4f identity;
        m_Device->AssignProjectionMatrix(identity.GetPtr());
        m_Device->AssignViewMatrix(identity.GetPtr());
        m_Device->AssignWorldMatrix(identity.GetPtr());
        m_Device->AssignViewport(0, 0, size, size);
        return true;
    }

    // Objects holding device resources must be gone first.
    void Close()
    {
        if (m_Kind == kGfxRendererOpenGLES30)
        {
            DataBufferManagerGLES30::Instance().ForgetAll();
            if (m_Device != nullptr)
            {
                FramebufferCacheGLES30& cache = static_cast<GfxDeviceGLES30*>(m_Device)->Framebuffers();
                for (RenderSurfaceBase* surface : {m_ShellColor, m_ShellDepth})
                    if (surface != nullptr)
                        cache.PurgeSurface(RenderSurfaceGLES30::FromHandle(surface));
            }
            if (m_ShellColor != nullptr)
                DestroyDisplayColorSurfaceGLES30(m_ShellColor);
            if (m_ShellDepth != nullptr)
                DestroyDisplayDepthSurfaceGLES30(m_ShellDepth);
        }
        else
        {
            if (m_ShellColor != nullptr)
                DeleteShellSurface(m_ShellColor);
            if (m_ShellDepth != nullptr)
                DeleteShellSurface(m_ShellDepth);
        }
        m_ShellColor = m_ShellDepth = nullptr;
        if (m_Device != nullptr)
            SetCurrentGfxDevice(nullptr);
        m_Device = nullptr;
        if (m_Context && m_Context->IsOpen())
        {
            GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
            GL().glDeleteFramebuffers(1, &m_Framebuffer);
            GL().glDeleteTextures(1, &m_ColorTexture);
            GL().glDeleteRenderbuffers(1, &m_DepthBuffer);
        }
        ResetShaderCacheFolder();
        m_Context.reset();
        ResetGlesCapsState();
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
