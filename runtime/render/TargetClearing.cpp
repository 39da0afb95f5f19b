// Target clearing: the device clear, the quad clear and the camera's
// rectangle clear.
#include "runtime/render/TargetClearing.h"

#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderPass.h"

namespace
{
// One pass per combination of the colour, depth and stencil flags.
const int kClearShaderPassCount = 8;
// The quad lies on the far plane of the 0..1 projection (near -1, far 100).
const float kQuadNear = -1.0f;
const float kQuadFar = 100.0f;
// The view looks down negative z, so -100 is the far plane at 100. Its clip depth is (200 - 99) /
// 101 = 1.
const float kQuadDepth = -100.0f;
} // namespace

void ClearActiveTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    // Without a device the call does nothing.
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    int viewport[4];
    device.ReadViewport(viewport);
    const int targetWidth = device.ReadActiveTargetWidth();
    const int targetHeight = device.ReadActiveTargetHeight();
    // A viewport of 400x600 at the origin of an 800x600 target is partial; only an exact match of
    // origin and size counts as whole.
    const bool partial = viewport[0] != 0 || viewport[1] != 0 || viewport[2] != targetWidth || viewport[3] != targetHeight;
    if (!GetGfxCaps().clearLimitedToViewport && partial)
    {
        // The quad takes only flags and colour. The depth and stencil arguments are used by the
        // device clear alone.
        ClearViewportWithQuad(clearFlags, color);
        return;
    }
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    device.ClearTargets(clearFlags, rgba, depth, stencil);
}

void ClearViewportWithQuad(uint32_t clearFlags, const ColorRGBAf& color)
{
    Shader* shader = ClearShaderInstance();
    Tintwork::RuntimeShader* form = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // The active index is checked before GetActiveSubShader uses it.
    if (form == nullptr || form->subShaders.empty() || form->activeSubShader < 0 ||
        size_t(form->activeSubShader) >= form->subShaders.size())
        return;
    Tintwork::SubShader& subShader = form->GetActiveSubShader();
    if (subShader.passes.size() != size_t(kClearShaderPassCount))
        return;
    // The flags are the pass index: colour and depth give 1 + 2 = 3. Higher bits are masked off,
    // so the index stays within the eight passes.
    subShader.passes[clearFlags & 7]->Apply(0, form->defaultProperties, shader);

    GfxDevice& device = CurrentGfxDevice();
    const bool wireframe = device.GetWireframe();
    // In wireframe only the quad's edges would be drawn. The caller's mode is put back at the end.
    device.SetWireframe(false);
    {
        DeviceMatricesGuard matrices(device);
        LoadOrthoZeroToOne(kQuadNear, kQuadFar, false, device);
        // LoadOrthoZeroToOne sets projection and view but not world, and a leftover world matrix
        // would move the quad off the viewport.
        device.AssignWorldMatrix(Matrix4x4f::Identity().GetPtr());
        device.ImmModeBegin(kPrimitiveQuads);
        device.ImmModeColor(color.r, color.g, color.b, color.a);
        device.ImmModeVertex(0.0f, 0.0f, kQuadDepth);
        device.ImmModeVertex(0.0f, 1.0f, kQuadDepth);
        device.ImmModeVertex(1.0f, 1.0f, kQuadDepth);
        device.ImmModeVertex(1.0f, 0.0f, kQuadDepth);
        device.ImmModeEnd();
    }
    device.SetWireframe(wireframe);
}

void ClearViewportRect(uint32_t mask, const Rectf& rect, const ColorRGBAf& color)
{
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    RectInt pixels = RoundRectToPixels(rect);
    FlipRectYForBackBuffer(device, pixels);
    // The scissor limits the clear while the viewport is left alone, so ClearActiveTarget still
    // judges by the caller's viewport.
    device.AssignScissorRect(pixels.x, pixels.y, pixels.width, pixels.height);
    const uint64_t start = MonotonicTicks();
    ClearActiveTarget(mask, color, 1.0f, 0);
    // Adds the time of the clear alone to the frame's counter; the rectangle and scissor work
    // falls outside it.
    device.GetFrameStats().m_Counters.clearTicks += MonotonicTicks() - start;
    // The scissor is off on return, even if the caller had one set.
    device.TurnOffScissor();
}
