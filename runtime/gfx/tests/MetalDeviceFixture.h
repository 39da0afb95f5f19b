// A Metal device over our Metal layer for tests: the layer's device and a
// queue, the texture map, the image blitter, and on tear-down a check that
// no texture entry or layer error is left (process-wide caches keep layer
// objects alive between tests, so leaks are counted by their own test).
#pragma once

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/MetalCaps.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

class MetalDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ClearMetalLayerErrors();
        TextureIdMap::Initialize();
        RegisterImageBlitter();
        m_MtlDevice = MTLCreateSystemDefaultDevice();
        m_StartEntries = MetalTextures::LiveEntryCount();
        m_Queue = m_MtlDevice->newCommandQueue();
        MetalPassStateInit();
        MetalSetCommandQueue(m_Queue);
        InitMetalGraphicsCaps(GetGfxCaps(), *m_MtlDevice);
        m_Device = std::make_unique<GfxDeviceMetal>(m_MtlDevice);
    }

    void TearDown() override
    {
        for (int id : m_Ids)
            m_Device->FreeDeviceTexture(id);
        GetMetalPassState().targets = MetalTargetSet{};
        for (RenderSurfaceMetal* surface : {m_Color, m_Depth})
            m_Device->ReleaseSurface(reinterpret_cast<RenderSurfaceBase*>(surface));
        m_Commands.clear();
        if (MTLCommandBuffer* buffer = MetalTakeCommandBuffer())
            buffer->release();
        m_Device.reset();
        MetalSetCommandQueue(nullptr);
        MetalPassStateInit();
        m_Queue->release();
        MetalLayerWaitIdle();
        m_MtlDevice->release();
        GetGfxCaps().ResetToDefaults();
        Registered<ImageBlitterSlots>() = {};
        EXPECT_EQ(MetalTextures::LiveEntryCount(), m_StartEntries);
        EXPECT_TRUE(MetalLayerErrors().empty()) << (MetalLayerErrors().empty() ? "" : MetalLayerErrors()[0]);
    }

    // Opens a frame on a 16 x 16 RGBA8 target with depth, cleared to black,
    // identity transforms and plain states.
    void BeginFrame(const float clearColor[4] = nullptr)
    {
        m_Color = reinterpret_cast<RenderSurfaceMetal*>(m_Device->MakeColorSurface(0, 16, 16, 1, 1, 7, kTexDim2D, 0));
        m_Depth = reinterpret_cast<RenderSurfaceMetal*>(m_Device->MakeDepthSurface(0, 16, 16, 1, kTexDim2D, 1, 0));
        m_Device->OpenFrame();
        RenderSurfaceBase* color = reinterpret_cast<RenderSurfaceBase*>(m_Color);
        m_Device->BindRenderTargets(1, &color, reinterpret_cast<RenderSurfaceBase*>(m_Depth), 0, 0);
        m_Device->AssignViewport(0, 0, 16, 16);
        const float black[4] = {0, 0, 0, 0};
        m_Device->ClearTargets(kMetalClearColor | kMetalClearDepth, clearColor ? clearColor : black, 1.0f, 0);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m_Device->AssignProjectionMatrix(identity);
        m_Device->AssignViewMatrix(identity);
        m_Device->AssignWorldMatrix(identity);
        m_Device->ApplyBlendState(m_Device->MakeBlendState(GfxBlendStateDesc{}), 0.0f);
        GfxDepthStateDesc depth;
        depth.depthFunc = 0;
        depth.depthWrite = 0;
        m_Device->ApplyDepthState(m_Device->MakeDepthState(depth));
        GfxRasterStateDesc raster;
        raster.cullMode = 0;
        m_Device->ApplyRasterState(m_Device->MakeRasterState(raster));
        m_Device->ApplyStencilState(m_Device->MakeStencilState(GfxStencilStateDesc{}), 0);
    }

    // Ends the frame, runs it and keeps its commands; the colour target's
    // pixels (top row first) come back.
    std::vector<uint8_t> RunFrame()
    {
        MetalEndPass();
        std::vector<uint8_t> pixels(16 * 16 * 4);
        MTLCommandBuffer* buffer = MetalTakeCommandBuffer();
        if (buffer == nullptr)
            return pixels;
        m_Commands = buffer->Commands();
        buffer->commit();
        buffer->waitUntilCompleted();
        buffer->release();
        if (m_Color != nullptr)
            m_Color->texture->getBytes(pixels.data(), 16 * 4, MTLRegionMake2D(0, 0, 16, 16), 0);
        return pixels;
    }

    // The recorded draws of the last frame.
    std::vector<MetalCommand> Draws() const
    {
        std::vector<MetalCommand> draws;
        for (const MetalCommand& command : m_Commands)
            if (command.kind == MetalCommandKind::DrawPrimitives ||
                command.kind == MetalCommandKind::DrawIndexedPrimitives)
                draws.push_back(command);
        return draws;
    }

    int NewId()
    {
        m_Ids.push_back(m_Device->MakeTextureID());
        return m_Ids.back();
    }

    std::vector<uint8_t> Bytes(MTLTexture* texture, int level = 0)
    {
        const uint32_t w = std::max(1u, texture->width() >> level), h = std::max(1u, texture->height() >> level);
        std::vector<uint8_t> bytes(size_t(w) * h * 4);
        texture->getBytes(bytes.data(), w * 4, MTLRegionMake2D(0, 0, w, h), uint32_t(level));
        return bytes;
    }

    int m_StartEntries = 0;
    MTLDevice* m_MtlDevice = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    std::unique_ptr<GfxDeviceMetal> m_Device;
    std::vector<int> m_Ids;
    RenderSurfaceMetal* m_Color = nullptr;
    RenderSurfaceMetal* m_Depth = nullptr;
    std::vector<MetalCommand> m_Commands; // their objects are not retained: compare fields only
};

