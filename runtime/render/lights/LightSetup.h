// Light values into shaders and the device: the SH constants, the forward
// base pass (vertex lights and main light), an additional-light pass, the
// fixed-function light slots and the scissor of a light pass.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/render/ViewportHelpers.h"

#include <vector>

class GfxDevice;
class Light;
struct ActiveLight;
struct ForwardLightsBlock;

void SetSHConstants(GfxDevice& device, const float sh[27]);
void SetupForwardBaseLights(GfxDevice& device, const ForwardLightsBlock& block);
void SetupAdditionalLightPass(GfxDevice& device, const Light& light, float fade);
void SetupFixedFunctionVertexLights(GfxDevice& device, int count, const ActiveLight* const* lights);
namespace Graphics
{
// Null entries take no slot.
void SetupVertexLights(GfxDevice& device, const std::vector<Light*>& lights);
} // namespace Graphics
// The pixel rectangle before the back-buffer flip.
RectInt LightScissorPixelRect(const Rectf& screenRect, const Rectf& viewport, bool offsetGiven);
void SetLightScissorRect(const Rectf& screenRect, const Rectf& viewport, bool offsetGiven, GfxDevice& device);
void RestoreScissorRect(int enabled, const RectInt& rect, GfxDevice& device);
// The keyword index of "VERTEXLIGHT_ON".
int VertexLightKeywordIndex();
