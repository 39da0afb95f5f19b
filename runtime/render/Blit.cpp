// Blits: a full-target quad that samples a texture through a material, the
// copy material of "Hidden/BlitCopy", and the multi-tap variant whose every
// texture slot gets its own offset coordinate.
#include "runtime/core/log/Log.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/LowerResBlitTexture.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/gfx/ScreenManager.h"
#include "runtime/gfx/Texture.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"

namespace
{
const char kInvalidBlitPass[] = "Invalid pass number for Graphics.Blit";
const char kBlitCopyShaderName[] = "Hidden/BlitCopy";
// Texture format of an image that fills only part of its device copy.
const int kLightmapFormatPartialImage = 6;
const int kBlitCopyHideFlags = 13;

// Unset until InitializeBlitStatics runs or MainTexName is first called, so read it through
// MainTexName and not directly.
FastPropertyName gMainTexName;
// Kept by instance ID: a material destroyed meanwhile (a scene unload that
// takes hidden objects along) is made again.
int gBlitCopyMaterialID = 0;

const FastPropertyName& MainTexName()
{
    if (!gMainTexName.IsSet())
        InitializeBlitStatics();
    return gMainTexName;
}

// Opens a device frame for the blit when none is open and closes it after.
class BlitFrameScope
{
public:
    // A scope made while a frame is open leaves m_Opened false and does nothing at either end, so
    // nested blits share the outer frame and only the scope that opened it closes it.
    explicit BlitFrameScope(GfxDevice& device) : m_Device(device), m_Opened(!device.HasOpenFrame())
    {
        if (m_Opened)
            m_Device.OpenFrame();
    }
    ~BlitFrameScope()
    {
        if (m_Opened)
            m_Device.CloseFrame();
    }
    BlitFrameScope(const BlitFrameScope&) = delete;
    BlitFrameScope& operator=(const BlitFrameScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Opened;
};

bool ActiveTargetIsMultisampled(GfxDevice& device)
{
    RenderTexture* active = device.GetActiveRenderTexture();
    return active != nullptr && active->GetAntiAliasing() > 1;
}

bool TextureIsFlipped(const Texture& texture) { return texture.GetTexelSize()[1] < 0.0f; }

// Offsets are in texels, and the inverse sizes turn them into texture coordinates: in a texture
// 256 wide, an offset of 2 moves u by 2 / 256 = 0.0078125. Slot j takes offsets[j], so the array
// must hold tapCount entries.
void EmitMultiTapTexCoords(GfxDevice& device, float u, float v, int tapCount, const Vector2f* offsets,
                           float invWidth, float invHeight, float vSign)
{
    for (int j = 0; j < tapCount; ++j)
        device.ImmModeTexCoord(j, u + offsets[j].x * invWidth, v + vSign * offsets[j].y * invHeight, 0.0f);
}
} // namespace

void InitializeBlitStatics() { gMainTexName = FastPropertyName("_MainTex"); }

void DrawBlitQuad(bool flipped, float uMax, float vMax)
{
    GfxDevice& device = CurrentGfxDevice();
    const float vBottom = flipped ? vMax : 0.0f;
    const float vTop = flipped ? 0.0f : vMax;
    device.ImmModeBegin(kPrimitiveQuads);
    device.ImmModeColor(1, 1, 1, 1);
    // Coordinates go before their vertex, since a vertex takes those current when it is emitted.
    // The depth 0.1 lies inside the -1 to 100 range the blits load.
    device.ImmModeTexCoordAllSlots(0.0f, vBottom, 0.0f);
    device.ImmModeVertex(0.0f, 0.0f, 0.1f);
    device.ImmModeTexCoordAllSlots(0.0f, vTop, 0.0f);
    device.ImmModeVertex(0.0f, 1.0f, 0.1f);
    device.ImmModeTexCoordAllSlots(uMax, vTop, 0.0f);
    device.ImmModeVertex(1.0f, 1.0f, 0.1f);
    device.ImmModeTexCoordAllSlots(uMax, vBottom, 0.0f);
    device.ImmModeVertex(1.0f, 0.0f, 0.1f);
    device.ImmModeEnd();
}

// A null source leaves the material's textures as they are and draws with full 0 to 1 coordinates.
// Pass -1 draws every pass in order; another number must name one existing pass.
void BlitWithMaterial(Texture* source, RenderTexture* destination, Qorta::Material& material, int pass,
                      bool setRenderTarget)
{
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Declared before the matrices guard, so it is destroyed after it, and a frame opened here
    // closes last on each return path below.
    BlitFrameScope frame(device);
    // Read before the target is set, since setting it changes what is active. A multisampled
    // active target makes the switch happen even with setRenderTarget false, because the resolve
    // is asked for there.
    const bool multisampledActive = ActiveTargetIsMultisampled(device);
    if (multisampledActive || setRenderTarget)
        SetBlitRenderTarget(destination, multisampledActive ? unsigned(kRTResolveAlways) : 0u);

    bool flipped = false;
    float uMax = 1.0f;
    float vMax = 1.0f;
    if (source != nullptr)
    {
        if (material.HasProperty(MainTexName()))
            material.SetTexture(MainTexName(), source);
        flipped = TextureIsFlipped(*source);
        // Only the filled part of the device copy may be sampled: an image 100 wide in a copy 128
        // wide gives uMax = 100 / 128 = 0.78125. The size tests keep zero out of the divisors.
        if (source->GetLightmapFormat() == kLightmapFormatPartialImage && source->GetGLWidth() > 0 &&
            source->GetGLHeight() > 0)
        {
            uMax = float(source->ReadDataWidth()) / float(source->GetGLWidth());
            vMax = float(source->ReadDataHeight()) / float(source->GetGLHeight());
        }
    }

    DeviceMatricesGuard matrices(device);
    LoadOrthoZeroToOne(-1.0f, 100.0f, false, device);
    const int passCount = material.GetPassCount();
    if (pass == -1)
    {
        for (int i = 0; i < passCount; ++i)
        {
            material.SetPass(i);
            DrawBlitQuad(flipped, uMax, vMax);
        }
        return;
    }
    // The valid numbers are 0 to passCount - 1. The target and the source texture have been dealt
    // with by now, so a refused number draws nothing but leaves those changes in place.
    if (pass < 0 || pass >= passCount)
    {
        LogString(kLogModeError, kInvalidBlitPass);
        return;
    }
    material.SetPass(pass);
    DrawBlitQuad(flipped, uMax, vMax);
}

namespace
{
// The dynamic_cast gives null both for an ID that finds nothing and for one that finds an object
// of another class. A failed creation stores 0, so the next call looks for the shader again.
Qorta::Material* BlitCopyMaterial()
{
    Qorta::Material* material =
        dynamic_cast<Qorta::Material*>(Object::InstanceIDToObjectNoLock(gBlitCopyMaterialID));
    if (material == nullptr)
    {
        ScriptMapper* mapper = ScriptMapperInstance();
        Shader* shader = mapper != nullptr ? mapper->FindShaderByName(kBlitCopyShaderName) : nullptr;
        material = shader != nullptr ? Qorta::Material::CreateWithShader(shader, kBlitCopyHideFlags) : nullptr;
        gBlitCopyMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}
} // namespace

bool BlitCopyAvailable() { return BlitCopyMaterial() != nullptr; }

// False means that there is no copy material. True does not prove a draw, since BlitWithMaterial
// returns quietly without a device.
bool BlitWithCopyMaterial(Texture* source, RenderTexture* destination)
{
    Qorta::Material* material = BlitCopyMaterial();
    if (material == nullptr)
        return false;
    BlitWithMaterial(source, destination, *material, -1, true);
    return true;
}

void BlitLowerResTexture(int textureID, int width, int height)
{
    ScreenManager* screen = ScreenManagerPointer();
    if (screen == nullptr || textureID == 0 || width <= 0 || height <= 0 || !HasCurrentGfxDevice())
        return;
    LowerResBlitTexture* texture = screen->GetLowerResBlitTexture();
    if (texture == nullptr)
        return;
    texture->Wrap(textureID, width, height, false);
    BlitWithCopyMaterial(texture, CurrentGfxDevice().GetActiveRenderTexture());
}

void Graphics::BlitMultiTap(Texture* source, RenderTexture* destination, Qorta::Material& material, int tapCount,
                            const Vector2f* offsets)
{
    if (!HasCurrentGfxDevice() || tapCount < 1 || offsets == nullptr)
        return;
    GfxDevice& device = CurrentGfxDevice();
    BlitFrameScope frame(device);
    SetBlitRenderTarget(destination, ActiveTargetIsMultisampled(device) ? unsigned(kRTResolveAlways) : 0u);

    bool flipped = false;
    float invWidth = 0.0f;
    float invHeight = 0.0f;
    if (source != nullptr)
    {
        if (material.HasProperty(MainTexName()))
            material.SetTexture(MainTexName(), source);
        flipped = TextureIsFlipped(*source);
        // A size of 0 gives an inverse of 0, so the taps then all sample the same point.
        invWidth = source->GetGLWidth() > 0 ? 1.0f / float(source->GetGLWidth()) : 0.0f;
        invHeight = source->GetGLHeight() > 0 ? 1.0f / float(source->GetGLHeight()) : 0.0f;
    }

    DeviceMatricesGuard matrices(device);
    LoadOrthoZeroToOne(-1.0f, 100.0f, false, device);
    static const FastPropertyName blurOffsets("_BlurOffsets");
    static const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const float vSign = flipped ? -1.0f : 1.0f;
    const int passCount = material.GetPassCount();
    for (int i = 0; i < passCount; ++i)
    {
        // The material gets the first offset in x and y and the flip as 1 or 0 in the last
        // channel. It is set before SetPass so that the pass is applied with it; tapCount is at
        // least 1 here, so offsets[0] exists.
        material.SetColor(blurOffsets, ColorRGBAf(offsets[0].x, offsets[0].y, 0.0f, flipped ? 1.0f : 0.0f));
        material.SetPass(i);
        device.ImmModeBegin(kPrimitiveQuads);
        for (const float* corner : corners)
        {
            const float u = corner[0];
            // For a flipped source the top corners sample v = 0, and vSign turns the offsets round
            // to match.
            const float v = flipped ? 1.0f - corner[1] : corner[1];
            EmitMultiTapTexCoords(device, u, v, tapCount, offsets, invWidth, invHeight, vSign);
            device.ImmModeVertex(corner[0], corner[1], 0.1f);
        }
        device.ImmModeEnd();
    }
}
