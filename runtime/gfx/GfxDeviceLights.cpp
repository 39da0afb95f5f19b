// The fixed-function light record turned into the built-in light values, in
// view space, as the emulated fixed-function shaders read them.
#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"

#include <cmath>

namespace
{
// Degrees to radians as the stored light data was made: with this value of pi.
const float kDegreesToRadians = 2.0f * 3.1415927f / 360.0f;
// The built-in values hold this many lights.
const int kBuiltinLightCount = 8;

// Multiplies by the upper-left 3x3 of the view only, so the translation column and v.w play no
// part and the result has w 0. That is complete for a direction; a point still needs the
// translation added by the caller.
Vector4f RotateByView(const Matrix4x4f& view, const Vector4f& v)
{
    return Vector4f(view.Get(0, 0) * v.x + view.Get(0, 1) * v.y + view.Get(0, 2) * v.z,
                    view.Get(1, 0) * v.x + view.Get(1, 1) * v.y + view.Get(1, 2) * v.z,
                    view.Get(2, 0) * v.x + view.Get(2, 1) * v.y + view.Get(2, 2) * v.z, 0.0f);
}
} // namespace

void GfxDevice::StoreFixedFunctionLight(int index, const GfxVertexLight& light)
{
    // The index is added to the first parameter of each run below, so -1 or 8 would land on a
    // parameter outside the run.
    if (index < 0 || index >= kBuiltinLightCount)
    {
        LogStringFormat(kLogModeError, 0, "Light index %d is outside the %d built-in lights", index, kBuiltinLightCount);
        return;
    }
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // The light is converted with the view stored at this moment, so the view has to be assigned
    // before the light.
    const Matrix4x4f& view = values.GetMatrixParam(kShaderMatView);

    values.SetVectorParam(kShaderVecLightColor0 + index,
                          Vector4f(light.color.r, light.color.g, light.color.b, light.color.a));

    Vector4f position = RotateByView(view, light.position);
    // A directional light keeps its reversed direction with w 0: under an identity view, (0, 0, 1)
    // is stored as z -1. Other lights get the view translation and w 1.
    if (light.type == kGfxLightDirectional)
        position = Vector4f(-position.x, -position.y, -position.z, 0.0f);
    else
        position = Vector4f(position.x + view.Get(0, 3), position.y + view.Get(1, 3), position.z + view.Get(2, 3), 1.0f);
    values.SetVectorParam(kShaderVecLightPosition0 + index, position);

    const float rangeSquared = light.range * light.range;
    if (light.spotAngle > 0.0f)
    {
        const Vector4f direction = RotateByView(view, light.spotDirection);
        values.SetVectorParam(kShaderVecSpotDirection0 + index, Vector4f(-direction.x, -direction.y, -direction.z, 0.0f));
        const float angle = light.spotAngle * kDegreesToRadians;
        // The spot angle is the full cone in degrees: 60 gives cosOuter = cos 30 = 0.866 and
        // cosInner = cos 15 = 0.966, so the stored scale is about 10. For a tiny angle both
        // cosines can round to 1, and the test for zero avoids the division.
        const float cosOuter = cosf(angle * 0.5f);
        const float cosInner = cosf(angle * 0.25f);
        const float difference = cosInner - cosOuter;
        values.SetVectorParam(kShaderVecLightAtten0 + index,
                              Vector4f(cosOuter, difference != 0.0f ? 1.0f / difference : 1.0f, light.quadAtten,
                                       rangeSquared));
    }
    else
    {
        values.SetVectorParam(kShaderVecSpotDirection0 + index, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        // No cosine is below -1, so this threshold excludes no direction. Writing both vectors
        // also replaces what an earlier spot light left at this index.
        values.SetVectorParam(kShaderVecLightAtten0 + index, Vector4f(-1.0f, 1.0f, light.quadAtten, rangeSquared));
    }
}
