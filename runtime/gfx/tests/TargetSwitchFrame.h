// Test support: a frame with a target switch, drawn through the GfxDevice
// interface only, so the same calls can go to a device directly or through
// the threaded client. The frame opens, clears the back buffer, draws a quad
// into a 16 x 16 render texture, binds the back buffer again and draws a quad
// there; the render texture's pixels are read back while it is bound.
#pragma once

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PixelBufferView.h"

#include <array>
#include <cstdint>
#include <vector>

namespace targetswitch
{
constexpr int kSize = 16;

// The colours the formulas give: constant colours of unlit, untextured quads
// and clear colours, in bytes (c * 255 rounded).
constexpr float kBackClear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
constexpr float kTextureClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kTextureQuad[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kBackQuad[4] = {0.0f, 1.0f, 0.0f, 1.0f};

inline void ConstantQuad(GfxDevice& device, TextureCombinersHandle* untextured, float x0, float y0, float x1,
                         float y1, const float* color)
{
    device.ApplyTextureCombiners(untextured, nullptr);
    device.ApplyConstantColor(ColorRGBAf(color[0], color[1], color[2], color[3]));
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    device.ImmModeBegin(kPrimitiveQuads);
    for (const float* corner : corners)
        device.ImmModeVertex(corner[0], corner[1], 0.0f);
    device.ImmModeEnd();
}

inline void PlainStates(GfxDevice& device)
{
    device.ApplyBlendState(device.MakeBlendState(GfxBlendStateDesc{}), 0.0f);
    GfxDepthStateDesc noDepth;
    noDepth.depthFunc = 8;
    noDepth.depthWrite = 0;
    device.ApplyDepthState(device.MakeDepthState(noDepth));
    GfxRasterStateDesc noCull;
    noCull.cullMode = kCullOff;
    device.ApplyRasterState(device.MakeRasterState(noCull));
}

struct Pixels
{
    std::vector<uint8_t> back = std::vector<uint8_t>(kSize * kSize * 4);    // CaptureScreenPixels, RGBA
    std::vector<uint8_t> texture = std::vector<uint8_t>(kSize * kSize * 4); // ReadPixelsIntoTexture, RGBA32
};

// The frame: the texture's quad covers its left half, the back buffer's quad
// the back buffer's lower half. The render texture is made and released by
// the frame.
inline Pixels DrawFrame(GfxDevice& device)
{
    Pixels pixels;
    TextureCombinersHandle* untextured = device.MakeTextureCombiners(0, nullptr, nullptr, false, false);
    device.OpenFrame();
    PlainStates(device);
    device.AssignViewport(0, 0, kSize, kSize);
    device.ClearTargets(kGfxClearAll, kBackClear, 1.0f, 0);

    const int textureID = device.MakeTextureID();
    RenderSurfaceBase* texture = device.MakeColorSurface(textureID, kSize, kSize, 1, 0, 0, kTexDim2D, 0);
    device.BindRenderTargets(1, &texture, nullptr, 0, -1);
    device.AssignViewport(0, 0, kSize, kSize);
    device.ClearTargets(kGfxClearColor, kTextureClear, 1.0f, 0);
    ConstantQuad(device, untextured, -1, -1, 0, 1, kTextureQuad);

    RenderSurfaceBase* backColor = device.ReadBackBufferColor();
    RenderSurfaceBase* backDepth = device.ReadBackBufferDepth();
    device.BindRenderTargets(1, &backColor, backDepth, 0, -1);
    device.AssignViewport(0, 0, kSize, kSize);
    ConstantQuad(device, untextured, -1, -1, 1, 0, kBackQuad);
    device.CaptureScreenPixels(0, 0, kSize, kSize, pixels.back.data());

    device.BindRenderTargets(1, &texture, nullptr, 0, -1);
    PixelBufferView image;
    PixelBufferView::Set(image, kSize, kSize, kSize * 4, kTexFormatRGBA32, pixels.texture.data());
    device.ReadPixelsIntoTexture(image, 0, 0, kSize, kSize, 0, 0);
    device.BindRenderTargets(1, &backColor, backDepth, 0, -1);
    device.ReleaseSurface(texture);
    device.CloseFrame();
    device.ReleaseTextureCombiners(untextured);
    return pixels;
}

inline std::array<int, 4> PixelAt(const std::vector<uint8_t>& rgba, int x, int y)
{
    const uint8_t* p = &rgba[size_t(y * kSize + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline std::array<int, 4> Bytes(const float* color)
{
    std::array<int, 4> bytes{};
    for (int c = 0; c < 4; ++c)
        bytes[c] = int(color[c] * 255.0f + 0.5f);
    return bytes;
}
} // namespace targetswitch
