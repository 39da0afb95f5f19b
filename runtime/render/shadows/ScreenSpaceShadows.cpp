// Cascade built-ins for the screen-space collection and the soft-shadow blur.
#include "runtime/render/shadows/ScreenSpaceShadows.h"

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/TargetClearing.h"
#include "runtime/render/shadows/ShadowMath.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"

namespace
{
// Publishes the cascade matrices, split distances and split spheres as device built-ins, and blurs
// a collected shadow texture into a pooled temporary one. The blur finds its materials through one
// shared record of instance IDs, filled either by SetShadowBlurMaterials or by the first blur that
// needs it. It then puts eight tap offsets on the chosen material, draws one full-screen quad and
// gives the source back to the pool. Early exits return the source itself, unreleased, so a caller
// must carry on with the returned pointer and drop its old one.
const char kBlurShaderName[] = "Hidden/Shadow-ScreenBlur";
const char kRotatedBlurShaderName[] = "Hidden/Shadow-ScreenBlurRotated";
constexpr int kHideAndDontSave = 13;
constexpr float kRotatedSoftnessScale = 0.8f;

// Unit-disc taps of "_BlurOffsets0".."_BlurOffsets7".
const float kBlurDisc[8][2] = {{-0.957152f, -0.387798f}, {-0.799006f, 0.953368f}, {0.940856f, 0.726248f},
                               {0.599230f, -0.881100f},  {-0.288248f, -0.855525f}, {0.038728f, 0.890072f},
                               {0.954100f, -0.130284f},  {-0.455428f, 0.317178f}};

// Held by instance ID: a material destroyed meanwhile (say by a script that
// found it among all objects) reads as missing rather than as a dangling
// pointer.
struct BlurMaterials
{
    // Set once either path has filled the IDs, even with zeros, so a failed shader lookup is not
    // repeated on later blurs.
    bool made = false;
    int plainID = 0;
    int rotatedID = 0;
};

int BlurMaterialID(const Qorta::Material* material) { return material != nullptr ? material->GetInstanceID() : 0; }

// dynamic_cast turns both a null lookup and an object of another type into null, so callers have a
// single missing case to test.
Qorta::Material* ResolveBlurMaterial(int instanceID)
{
    return instanceID != 0 ? dynamic_cast<Qorta::Material*>(Object::InstanceIDToObjectNoLock(instanceID)) : nullptr;
}

BlurMaterials& Blur()
{
    static BlurMaterials materials;
    return materials;
}

Qorta::Material* MaterialForShader(const char* name)
{
    ScriptMapper* mapper = ScriptMapperInstance();
    Shader* shader = mapper != nullptr ? mapper->FindShaderByName(name) : nullptr;
    return shader != nullptr ? Qorta::Material::CreateWithShader(shader, kHideAndDontSave) : nullptr;
}

// A name that does not resolve to a built-in vector is skipped without a message, so a misspelt
// one shows up only as a value that is not updated.
void SetDeviceVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    const FastPropertyName property(name);
    if (property.IsBuiltinVector())
        device.GetBuiltinParamValues().SetVectorParam(property.BuiltinIndex(), value);
}

void SetDeviceMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value)
{
    const FastPropertyName property(name);
    if (property.IsBuiltinMatrix())
        device.GetBuiltinParamValues().SetMatrixParam(property.BuiltinIndex(), value);
}
} // namespace

// Passing two nulls turns the blur off: the record still counts as made, so the default shaders
// are not looked up. Only IDs are stored, which does not keep the materials alive.
void SetShadowBlurMaterials(Qorta::Material* plain, Qorta::Material* rotated)
{
    BlurMaterials& blur = Blur();
    blur.made = true;
    blur.plainID = BlurMaterialID(plain);
    blur.rotatedID = BlurMaterialID(rotated);
}

void SetCascadeShadowParams(const Matrix4x4f matrices[4], const float splitDistances[5],
                            const float splitSpheres[4][4])
{
    GfxDevice& device = CurrentGfxDevice();
    static const char* const kMatrixNames[3] = {"qorta_World2Shadow1", "qorta_World2Shadow2", "qorta_World2Shadow3"};
    // Covers cascades 1 to 3; matrices[0] is not read here.
    for (int i = 0; i < 3; ++i)
        SetDeviceMatrix(device, kMatrixNames[i], matrices[i + 1]);
    // Component i of the near and far vectors brackets cascade i. With distances 0.3, 10, 30, 70
    // and 150, the second cascade reads near 10 and far 30.
    const float* d = splitDistances;
    SetDeviceVector(device, "_LightSplitsNear", Vector4f(d[0], d[1], d[2], d[3]));
    SetDeviceVector(device, "_LightSplitsFar", Vector4f(d[1], d[2], d[3], d[4]));
    static const char* const kSphereNames[4] = {"qorta_ShadowSplitSpheres0", "qorta_ShadowSplitSpheres1",
                                                "qorta_ShadowSplitSpheres2", "qorta_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        SetDeviceVector(device, kSphereNames[i],
                        Vector4f(splitSpheres[i][0], splitSpheres[i][1], splitSpheres[i][2], splitSpheres[i][3]));
    SetDeviceVector(device, "qorta_ShadowSplitSqRadii",
                    Vector4f(splitSpheres[0][3], splitSpheres[1][3], splitSpheres[2][3], splitSpheres[3][3]));
}

// The constants are 1/640 and 1/480, so the factor is the screen area in units of 640 x 480, held
// to 1..2. 800 x 600 gives 1.25 * 1.25 = 1.5625, while 1920 x 1080 gives 3 * 2.25 = 6.75 and
// returns 2.
float ShadowBlurScreenFactor(int width, int height)
{
    const float factor = (float(width) * 0.0015625f) * float(height) * 0.0020833334f;
    if (factor < 1.0f)
        return 1.0f;
    return factor > 2.0f ? 2.0f : factor;
}

RenderTexture* BlurScreenSpaceShadows(RenderTexture* source, float farDistance, float softness, float softnessFade)
{
    if (source == nullptr || !HasCurrentGfxDevice())
        return source;
    GfxDevice& device = CurrentGfxDevice();
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
    {
        // farDistance divides both values, so it must not be zero. A distance of 100 with a fade
        // of 1 gives 0.002 and 0.04.
        const float params[4] = {0.2f / farDistance, 4.0f * softnessFade / farDistance, 0.0f, 0.0f};
        sheet->SetVectorProperty(FastPropertyName("qorta_ShadowBlurParams"), params);
    }
    BlurMaterials& blur = Blur();
    if (!blur.made)
    {
        blur.made = true;
        blur.plainID = BlurMaterialID(MaterialForShader(kBlurShaderName));
        blur.rotatedID = BlurMaterialID(MaterialForShader(kRotatedBlurShaderName));
    }
    Qorta::Material* material = ResolveBlurMaterial(blur.plainID);
    Qorta::Material* rotated = ResolveBlurMaterial(blur.rotatedID);
    // The rotated blur wins whenever its shader is present and supported, and then takes only 0.8
    // of the softness.
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported())
    {
        material = rotated;
        softness *= kRotatedSoftnessScale;
    }
    TempRenderTexturePool* pool = TempRenderTexturePoolInstance();
    // Nothing to blur with: the shadows stay hard.
    if (material == nullptr || pool == nullptr)
        return source;

    source->SetFilterMode(0);
    // The source is still held at this point, so the pool cannot hand out the same texture as the
    // destination.
    RenderTexture* destination = pool->Acquire(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kTempRTReadWriteLinear, 1);
    if (destination == nullptr)
        return source;
    RenderTexture::SetActive(destination, 0, -1, kShadowTargetFlags);
    // In wireframe the quad would leave little but its edges in the texture, so the mode is off
    // for the draw and put back at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);

    // Without a driver the size stays 0 x 0, for which ShadowBlurScreenFactor gives 1.
    int screenWidth = 0, screenHeight = 0;
    if (CameraRenderDriver* driver = CameraRenderDriverInstance())
    {
        screenWidth = driver->GetWindowPixelRect().width;
        screenHeight = driver->GetWindowPixelRect().height;
    }
    const float factor = ShadowBlurScreenFactor(screenWidth, screenHeight);
    {
        DeviceMatricesGuard matrices(device);
        const float clearColor[4] = {1.0f, 0.0f, 1.0f, 0.0f};
        device.ClearTargets(kClearColor, clearColor, 1.0f, 0);
        LoadOrthoZeroToOne(-1.0f, 100.0f, false, device);

        const float k = softness * factor;
        // Tap offsets are in texture coordinates, so they scale with one texel. With k = 2 and a
        // source 1000 texels wide, the first tap's x is -0.957152 * 2 / 1000, about -0.0019. An
        // empty source gets zero offsets instead of a division by zero.
        const float texelWidth = source->GetWidth() > 0 ? 1.0f / float(source->GetWidth()) : 0.0f;
        const float texelHeight = source->GetHeight() > 0 ? 1.0f / float(source->GetHeight()) : 0.0f;
        static const char* const kOffsetNames[8] = {"_BlurOffsets0", "_BlurOffsets1", "_BlurOffsets2",
                                                    "_BlurOffsets3", "_BlurOffsets4", "_BlurOffsets5",
                                                    "_BlurOffsets6", "_BlurOffsets7"};
        for (int i = 0; i < 8; ++i)
            material->SetColor(FastPropertyName(kOffsetNames[i]),
                               ColorRGBAf(kBlurDisc[i][0] * k * texelWidth, kBlurDisc[i][1] * k * texelHeight, 0, 0));
        material->SetTexture(FastPropertyName("_MainTex"), source);
        material->SetPass(0);
        device.ImmModeBegin(kPrimitiveQuads);
        // Each pair serves as both position and texture coordinate, so the quad fills the 0..1
        // projection and maps the source onto it once.
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners)
        {
            device.ImmModeTexCoord(0, c[0], c[1], 0.0f);
            device.ImmModeVertex(c[0], c[1], 0.0f);
        }
        device.ImmModeEnd();
    }
    // Comes after the draw that samples the source.
    pool->Release(source);
    device.SetWireframe(wireframe);
    return destination;
}
