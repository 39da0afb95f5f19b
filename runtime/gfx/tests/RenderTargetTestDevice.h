// A recording device that makes surface records, remembers what is bound and
// logs the target operations: what render textures, their pool and the
// clears are tested against. Also the fixture that registers the render
// texture class on it with capabilities that allow every kind of target.
#pragma once

#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/RenderSurfaceBase.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/tests/ImageTestSurfaces.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/PlayerSettings.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Keeps the creation arguments that the base record has no field for, so a test can read back what
// was asked of the device.
struct TestSurface : RenderSurfaceBase
{
    uint32_t flags = 0;
    int dimension = 0;
    int format = 0;
};

class RenderTargetTestDevice : public RecordingGfxDevice
{
public:
    RenderTargetTestDevice()
    {
        // The back buffer pair are plain members and not entries in surfaces, so ReleaseSurface
        // can't free them.
        m_BackColor.backBuffer = m_BackDepth.backBuffer = 1;
        m_BackColor.colorSurface = 1;
        AssignBackBufferColor(&m_BackColor);
        AssignBackBufferDepth(&m_BackDepth);
    }

    RenderSurfaceBase* MakeColorSurface(int textureID, int width, int height, int samples, int, int colorFormat,
                                        int dimension, uint32_t flags) override
    {
        // Fails before anything is logged, so a refused surface leaves no line. Depth surfaces
        // ignore the switch and are still made, which lets a test fail the colour half alone.
        if (failSurfaces)
            return nullptr;
        log.push_back("color surface id " + std::to_string(textureID) + " samples " + std::to_string(samples) +
                      " flags " + std::to_string(flags));
        return Keep(textureID, width, height, samples, flags, dimension, colorFormat, true);
    }
    RenderSurfaceBase* MakeDepthSurface(int textureID, int width, int height, int samples, int dimension,
                                        int depthFormat, uint32_t flags) override
    {
        // Logs the format where the colour version logs the sample count, so the two kinds of line
        // can't be compared field by field.
        log.push_back("depth surface id " + std::to_string(textureID) + " format " + std::to_string(depthFormat) +
                      " flags " + std::to_string(flags));
        return Keep(textureID, width, height, samples, flags, dimension, depthFormat, false);
    }
    void ReleaseSurface(RenderSurfaceBase* surface) override
    {
        // Frees the record whose address matches, after which pointers to it are dead. An address
        // not in the list, such as a back buffer surface, changes nothing.
        for (size_t i = 0; i < surfaces.size(); ++i)
            if (surfaces[i].get() == surface)
                surfaces.erase(surfaces.begin() + long(i));
    }
    // The index is ignored: whichever colour slot is asked for, the answer is the one bound colour
    // surface.
    RenderSurfaceBase* ReadActiveColorSurface(int) override { return boundColor; }
    RenderSurfaceBase* ReadActiveDepthSurface() override { return boundDepth; }
    void ResolveMultisampleSurface(RenderSurfaceBase*, RenderSurfaceBase*) override { log.push_back("resolve"); }
    void DiscardSurfaceContents(RenderSurfaceBase* surface) override
    {
        log.push_back(std::string("discard ") + (surface->colorSurface ? "color" : "depth"));
    }
    void CopyTargetIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int x, int y, int width,
                                     int height) override
    {
        log.push_back("copy " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                      std::to_string(height));
    }
    void ConfigureSurface(RenderSurfaceBase*, int first, int second) override
    {
        log.push_back("configure " + std::to_string(first) + " " + std::to_string(second));
    }
    void ClearTargets(uint32_t flags, const float color[4], float depth, int stencil) override
    {
        // Of the colour, only red is logged. std::to_string prints floats with six decimals, so
        // flags 1, red 0.5, depth 1 and stencil 0 give "clear 1 r 0.500000 depth 1.000000 stencil
        // 0".
        log.push_back("clear " + std::to_string(flags) + " r " + std::to_string(color[0]) + " depth " +
                      std::to_string(depth) + " stencil " + std::to_string(stencil));
    }
    void AssignScissorRect(int x, int y, int width, int height) override
    {
        log.push_back("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                      std::to_string(height));
        // The call is passed on so that the scissor state is still handled as well as logged. It
        // names GfxDeviceNull directly and so skips the class in between.
        GfxDeviceNull::AssignScissorRect(x, y, width, height);
    }
    void TurnOffScissor() override
    {
        log.push_back("scissor off");
        GfxDeviceNull::TurnOffScissor();
    }
    // With no colour surface bound the size is 0, not that of the back buffer.
    int ReadActiveTargetWidth() const override { return boundColor ? boundColor->width : 0; }
    int ReadActiveTargetHeight() const override { return boundColor ? boundColor->height : 0; }
    // This format and the HDR one below, 0 and 2, are both among those the fixture marks as
    // supported.
    int DefaultRenderTextureFormat() const override { return 0; }
    int DefaultHDRRenderTextureFormat() const override { return 2; }

    std::vector<int> Viewport() const
    {
        int rect[4];
        ReadViewport(rect);
        return {rect[0], rect[1], rect[2], rect[3]};
    }
    // Empties the log as it returns it, so each call yields just the operations since the last
    // one.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    // Owns the surfaces handed out by the two Make methods. Each record is allocated on its own,
    // so the raw pointers stay valid when the vector grows or others are erased.
    std::vector<std::unique_ptr<TestSurface>> surfaces;
    bool failSurfaces = false;
    TestSurface m_BackColor;
    TestSurface m_BackDepth;

private:
    // Takes flags before dimension, while the Make methods take them the other way round. Both are
    // integers that convert silently, so a swapped pair would still compile.
    RenderSurfaceBase* Keep(int textureID, int width, int height, int samples, uint32_t flags, int dimension,
                            int format, bool color)
    {
        auto surface = std::make_unique<TestSurface>();
        surface->textureID = textureID;
        surface->width = width;
        surface->height = height;
        surface->samples = samples;
        surface->colorSurface = color ? 1 : 0;
        surface->backBuffer = 0;
        surface->flags = flags;
        surface->dimension = dimension;
        surface->format = format;
        surfaces.push_back(std::move(surface));
        return surfaces.back().get();
    }
};

class RenderTargetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        // The static initialiser runs once per process, whereas the registry is rebuilt for each
        // test by the calls around it.
        static const bool registered = [] {
            RegisterClass_RenderTexture();
            RegisterClassCallbacks(kClassPlayerSettings, PlayerSettings::RegisterClass, nullptr, nullptr, nullptr);
            return true;
        }();
        (void)registered;
        RegisterAllClasses();
        // These capabilities are global, so TearDown has to reset them or they would leak into
        // other tests.
        GfxCaps& caps = GetGfxCaps();
        caps.hasRenderTextures = 1;
        caps.hasRenderToCubeMap = 1;
        caps.npotRenderTextureLevel = 1;
        caps.maxRenderBufferSize = 4096;
        caps.hasMultisampling = 1;
        caps.hasDepthStencilRenderTextures = 1;
        caps.hasStencil = 1;
        for (int format : {0, 1, 2, 3})
            caps.supportsRenderTextureFormat[format] = 1;
        m_Device = QORTA_NEW(RenderTargetTestDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // Objects go first, while the device is still current and the class registry still stands,
        // since destroying a render texture can need both.
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        m_Objects.clear();
        // Restores a global switch that a test may have turned off.
        RenderTexture::SetEnabled(true);
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
        Object::CleanupRegistry();
    }

    // The texture is destroyed by TearDown. A test that destroys it itself must call Forget, or it
    // would be destroyed twice.
    RenderTexture* NewTexture(int width, int height, int format = 0, int depthFormat = 2)
    {
        auto* rt = static_cast<RenderTexture*>(
            Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        rt->SetWidth(width);
        rt->SetHeight(height);
        rt->SetFormat(format);
        rt->SetDepthFormat(depthFormat);
        m_Objects.push_back(rt);
        return rt;
    }
    // Only takes the object off the list and does not destroy it. An object that isn't listed is
    // ignored.
    void Forget(Object* object) { std::erase(m_Objects, object); }

    RenderTargetTestDevice* m_Device = nullptr;
    std::vector<Object*> m_Objects;
};
