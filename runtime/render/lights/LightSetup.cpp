// Light values into built-in shader values, keywords, the global light
// texture, the device's fixed-function slots and the scissor.
#include "runtime/render/lights/LightSetup.h"

#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/lights/ForwardLights.h"
#include "runtime/render/lights/Light.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns lights into the values that shaders and the fixed-function pipeline read. The forward base
// pass uploads ambient harmonics, up to four vertex lights and one main light; each additional
// pass uploads one more light through the same matrix, keyword and colour helpers. These write
// shared device values and global keywords, which persist between draws, so each pass has to
// replace or clear what the previous light left. The rest fills the fixed-function light slots and
// converts a light's screen rectangle to a scissor in pixels.
constexpr float kSqrtPi = 1.7724539f;

// A built-in vector or matrix by name; the index is looked up once per name.
struct BuiltinSlot
{
    const char* name;
    int index = -1;
    int Get()
    {
        // The lookup waits for the first use, so the file-scope slots below need no property names
        // during static initialisation.
        if (index < 0)
            index = FastPropertyName(name).BuiltinIndex();
        return index;
    }
};

void SetVector(GfxDevice& device, BuiltinSlot& slot, const Vector4f& value)
{
    device.GetBuiltinParamValues().SetVectorParam(slot.Get(), value);
}

// SetSHConstants picks these by position: channel, 3 + channel, then 6. The order must stay.
BuiltinSlot gSH[7] = {{"qorta_SHAr"}, {"qorta_SHAg"}, {"qorta_SHAb"}, {"qorta_SHBr"},
                      {"qorta_SHBg"}, {"qorta_SHBb"}, {"qorta_SHC"}};
BuiltinSlot gLightColor[4] = {{"qorta_LightColor0"}, {"qorta_LightColor1"}, {"qorta_LightColor2"}, {"qorta_LightColor3"}};
// One vector per axis, each holding that coordinate of all four lights.
BuiltinSlot g4LightPos[3] = {{"qorta_4LightPosX0"}, {"qorta_4LightPosY0"}, {"qorta_4LightPosZ0"}};
BuiltinSlot g4LightAtten{"qorta_4LightAtten0"};
BuiltinSlot gWorldSpaceLightPos{"_WorldSpaceLightPos0"};
BuiltinSlot gLightColorForward{"_LightColor0"};
BuiltinSlot gLightMatrix{"_LightMatrix0"};

Vector4f LightDirectionToLight(const Light& light)
{
    // The light shines along its forward axis, so the direction towards it is the negative. w = 0
    // marks a direction, where a position has w = 1.
    const Vector3f d = light.GetWorldForward() * -1.0f;
    return Vector4f(d.x, d.y, d.z, 0.0f);
}

Matrix4x4f ScaleMatrix(float x, float y, float z)
{
    // Only three diagonal elements are written, so this needs a default Matrix4x4f to be the
    // identity.
    Matrix4x4f m;
    m.Get(0, 0) = x;
    m.Get(1, 1) = y;
    m.Get(2, 2) = z;
    return m;
}
} // namespace

int VertexLightKeywordIndex()
{
    static const int kIndex = ShaderKeywordIndex("VERTEXLIGHT_ON");
    return kIndex;
}

void SetSHConstants(GfxDevice& device, const float L[27])
{
    // The factors combine each harmonic's basis constant with the weight of its band for diffuse
    // light (1, 2/3, 1/4), so the shader only has to evaluate a polynomial in the normal.
    const float c0 = 1.0f / (2.0f * kSqrtPi);
    const float c1 = std::sqrt(3.0f) / (3.0f * kSqrtPi);
    const float c2 = std::sqrt(5.0f) / (16.0f * kSqrtPi);
    const float c3 = std::sqrt(15.0f) / (8.0f * kSqrtPi);
    auto at = [&](int i, int ch) { return L[3 * i + ch]; };
    for (int ch = 0; ch < 3; ++ch)
    {
        // Coefficient 6 belongs to 3z² - 1. Its constant part is folded into w here, and its z²
        // part goes into the next vector. With only L[0] = 1, the red vector's w is about 0.282
        // and the rest is 0.
        SetVector(device, gSH[ch], Vector4f(-c1 * at(3, ch), -c1 * at(1, ch), c1 * at(2, ch), c0 * at(0, ch) - c2 * at(6, ch)));
        SetVector(device, gSH[3 + ch], Vector4f(c3 * at(4, ch), -c3 * at(5, ch), 3.0f * c2 * at(6, ch), -c3 * at(7, ch)));
    }
    SetVector(device, gSH[6], Vector4f(0.5f * c3 * at(8, 0), 0.5f * c3 * at(8, 1), 0.5f * c3 * at(8, 2), 1.0f));
}

bool Light::ComputeLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    const float inverseRange = 1.0f / GetRange();
    switch (GetLightTextureKind())
    {
    case kLightTexturePoint:
        // Scales light space so that the range becomes length 1: with range 10, a point 5 units
        // away lands at 0.5.
        out = ScaleMatrix(inverseRange, inverseRange, inverseRange);
        out *= worldToLight;
        return true;
    case kLightTextureDirectionalCookie:
    {
        // The product applies right to left: into light space, divide by the cookie size, then
        // shift by half. With size 10 the light's axis lands at 0.5 and a point 5 units to the
        // side at 1, the cookie's edge.
        out = Matrix4x4f::FromTranslation(Vector3f(0.5f, 0.5f, 0.0f));
        const float inverseSize = 1.0f / GetCookieSize();
        out *= ScaleMatrix(inverseSize, inverseSize, 0.0f);
        out *= worldToLight;
        return true;
    }
    case kLightTextureSpot:
    {
        Matrix4x4f projection;
        // Makes w = 2z / cotangent, so the divide by w puts the cone's edge at 0.5 from the
        // centre. At 30 degrees the cotangent is 3.732 and w is 0.536z; the edge, at x = 0.268z,
        // gives 0.5.
        projection.Get(3, 2) = 2.0f / GetSpotCotangent();
        projection.Get(3, 3) = 0.0f;
        out = projection;
        out *= ScaleMatrix(inverseRange, inverseRange, inverseRange);
        out *= worldToLight;
        return true;
    }
    default:
        return false;
    }
}

void Light::SetupColorAndTexture(GfxDevice& device, float scale) const
{
    const ColorRGBAf& c = GetFinalColor();
    SetVector(device, gLightColorForward, Vector4f(c.r * scale, c.g * scale, c.b * scale, c.a * scale));
    // A light without a texture leaves the global one as it was.
    if (Texture* texture = GetLightTexture())
        if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
        {
            static const FastPropertyName kLightTexture0("_LightTexture0");
            sheet->SetTextureProperty(kLightTexture0, texture);
        }
}

void Light::SetupKeyword() const
{
    ShaderKeywordSet& set = GlobalShaderKeywords();
    // The set is global, so the previous light's keyword would stay on beside this one. The loop
    // relies on the light keywords having indices 0 to 4.
    for (int k = 0; k < kLightKeywordCount; ++k)
        set.Disable(k);
    set.Enable(GetLightKeyword());
}

void SetupForwardBaseLights(GfxDevice& device, const ForwardLightsBlock& block)
{
    SetSHConstants(device, block.sh);

    // The shader vectors have four lanes, so the arrays below are filled for all four, whatever
    // the count.
    const int vertexCount = std::min<int>(block.vertexLightCount, kMaxForwardVertexLights);
    const ActiveLight* const* vertexLights = block.VertexLights();
    Vector4f color[4], position[4];
    float attenuation[4];
    for (int i = 0; i < 4; ++i)
    {
        // A light destroyed during the frame (by a caster's script while
        // its shadow map was made) keeps its entry with no light.
        if (i >= vertexCount || vertexLights[i]->light == nullptr)
        {
            // A black lane adds no light, whatever its position and attenuation.
            color[i] = Vector4f(0, 0, 0, 0);
            position[i] = Vector4f(0, 0, 0, 0);
            attenuation[i] = 1.0f;
            continue;
        }
        const Light& light = *vertexLights[i]->light;
        float scale = 2.0f * light.GetIntensity();
        // The first vertex light gets the share that the last pixel light's fade leaves: intensity
        // 1 and fade 0.25 give 2 × 0.75 = 1.5. Because of the else, a single vertex light takes
        // this factor or the last-vertex fade, not both.
        if (i == 0 && block.lastPixelLightFade != 1.0f)
            scale *= 1.0f - block.lastPixelLightFade;
        else if (i == vertexCount - 1)
            scale *= block.lastVertexLightFade;
        const ColorRGBAf c = LightColorForColorSpace(light.GetColor());
        // Alpha comes from the stored colour, not from the one converted for the colour space.
        color[i] = Vector4f(c.r * scale, c.g * scale, c.b * scale, light.GetColor().a * scale);
        const Vector3f& p = light.GetWorldPosition();
        position[i] = Vector4f(p.x, p.y, p.z, 0.0f);
        attenuation[i] = LightQuadraticAttenuation(light.GetRange());
    }
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    if (vertexCount > 0)
    {
        SetVector(device, g4LightPos[0], Vector4f(position[0].x, position[1].x, position[2].x, position[3].x));
        SetVector(device, g4LightPos[1], Vector4f(position[0].y, position[1].y, position[2].y, position[3].y));
        SetVector(device, g4LightPos[2], Vector4f(position[0].z, position[1].z, position[2].z, position[3].z));
        SetVector(device, g4LightAtten, Vector4f(attenuation[0], attenuation[1], attenuation[2], attenuation[3]));
        for (int i = 0; i < 4; ++i)
            SetVector(device, gLightColor[i], color[i]);
        keywords.Enable(VertexLightKeywordIndex());
    }
    else
        keywords.Disable(VertexLightKeywordIndex());

    if (block.mainLight != nullptr && block.mainLight->light != nullptr)
    {
        const Light& light = *block.mainLight->light;
        SetVector(device, gWorldSpaceLightPos, LightDirectionToLight(light));
        Matrix4x4f matrix;
        // A directional light without a cookie has no matrix, so the old value stays.
        if (light.ComputeLightMatrix(light.GetWorldToLightMatrix(), matrix))
            device.GetBuiltinParamValues().SetMatrixParam(gLightMatrix.Get(), matrix);
        light.SetupKeyword();
        light.SetupColorAndTexture(device, 1.0f);
    }
    else
        SetVector(device, gLightColorForward, Vector4f(0, 0, 0, 0));
}

void SetupAdditionalLightPass(GfxDevice& device, const Light& light, float fade)
{
    // The shader value serves both cases: w = 0 for a direction, w = 1 for a position.
    if (light.GetType() == kLightDirectional)
        SetVector(device, gWorldSpaceLightPos, LightDirectionToLight(light));
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        SetVector(device, gWorldSpaceLightPos, Vector4f(p.x, p.y, p.z, 1.0f));
    }
    Matrix4x4f matrix;
    if (light.ComputeLightMatrix(light.GetWorldToLightMatrix(), matrix))
        device.GetBuiltinParamValues().SetMatrixParam(gLightMatrix.Get(), matrix);
    light.SetupKeyword();
    // The fade scales the colour, so 0 makes the pass add no light.
    light.SetupColorAndTexture(device, fade);
}

void SetupFixedFunctionVertexLights(GfxDevice& device, int count, const ActiveLight* const* lights)
{
    const int n = std::min(count, GetGfxCaps().maxLights);
    // The slot advances only for entries that still have a light, so used slots stay contiguous.
    // With three entries and the middle one empty, slots 0 and 1 are set and the rest are switched
    // off from 2.
    int slot = 0;
    for (int i = 0; i < n; ++i)
        if (lights[i]->light != nullptr)
            lights[i]->light->AssignVertexLight(device, slot++, lights[i]->fade);
    device.SwitchOffLightsFrom(slot);
}

void Graphics::SetupVertexLights(GfxDevice& device, const std::vector<Light*>& lights)
{
    ColorRGBAf ambient(0, 0, 0, 0);
    // Without render settings the ambient colour stays black.
    if (RenderSettings* settings = RenderSettingsInstance())
        ambient = settings->GetAmbientLightInActiveColorSpace();
    // Colour is halved but alpha is not.
    device.AssignAmbient(ColorRGBAf(ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a));
    int slot = 0;
    for (Light* light : lights)
        if (light != nullptr)
            light->AssignVertexLight(device, slot++, 1.0f);
    // Slots from an earlier draw with more lights would otherwise stay lit.
    device.SwitchOffLightsFrom(slot);
}

RectInt LightScissorPixelRect(const Rectf& screenRect, const Rectf& viewport, bool offsetGiven)
{
    // The light's rectangle is given in fractions of the viewport. With a viewport at (100, 50) of
    // 800 × 600, the rectangle (0.25, 0.5, 0.5, 0.25) becomes (200, 300, 400, 150), and (300, 350,
    // 400, 150) once the offset is added.
    Rectf rect(screenRect.x * viewport.width, screenRect.y * viewport.height, screenRect.width * viewport.width,
               screenRect.height * viewport.height);
    if (!offsetGiven)
    {
        rect.x += viewport.x;
        rect.y += viewport.y;
    }
    return RoundRectToPixels(rect);
}

void SetLightScissorRect(const Rectf& screenRect, const Rectf& viewport, bool offsetGiven, GfxDevice& device)
{
    RectInt pixels = LightScissorPixelRect(screenRect, viewport, offsetGiven);
    // The flip works on whole pixels, so it comes after the rounding and just before the device
    // gets the rectangle.
    FlipRectYForBackBuffer(device, pixels);
    device.AssignScissorRect(pixels.x, pixels.y, pixels.width, pixels.height);
}

// Puts back a saved scissor state. The rectangle goes to the device without a flip, so it must
// already be in the device's orientation. Any value of enabled other than 1 turns the scissor off.
void RestoreScissorRect(int enabled, const RectInt& rect, GfxDevice& device)
{
    if (enabled == 1)
        device.AssignScissorRect(rect.x, rect.y, rect.width, rect.height);
    else
        device.TurnOffScissor();
}
