// RenderTexture: a texture the device renders into. It keeps the target's
// description (size, samples, colour and depth formats, dimension, mip maps,
// sRGB) and, once created, the device surfaces for its colour, resolved
// colour and depth. Target switching lives here too: cameras, image effects,
// scripts and the temporary pool make a render texture or the back buffer
// current through RenderTexture::SetActive and ApplyRenderTargets.
#pragma once

#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/Texture.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>

struct RenderSurfaceBase;
struct TexturePropertyEntry;

enum : ClassID
{
    kClassRenderTexture = 84,
};

// Render-texture formats (a numbering of their own): 7 and 9 stand for the
// device's default and default HDR formats; 1 (depth) and 3 (shadow map) are
// the depth formats.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatCount = 21,
};

// Depth buffers: 0 none, 1 16-bit, 2 24-bit with stencil.
enum RenderTextureDepthFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2,
};

// Flags of ApplyRenderTargets and RenderTexture::SetActive.
enum RenderTargetFlags : uint32_t
{
    kRTKeepViewport = 1,
    kRTResolveAlways = 2,
};

bool IsDepthRenderTextureFormat(int format);
// Formats that need linear half-float filtering to be sampled with filtering.
bool RenderTextureFormatNeedsFilterSupport(int format);
// Bytes per pixel of a render-texture format (0 outside 0-20).
int RenderTextureFormatBytesPerPixel(int format);
// The bytes a render texture of this description holds on the device
// (saturating at the int range); what created textures register.
int EstimateRenderTextureMemory(int width, int height, int volumeDepth, int format, int depthFormat, int dimension,
                                bool mipMaps, int antiAliasing);

class RenderTexture : public Texture
{
public:
    RenderTexture(MemoryLabel label, int creationMode);
    ~RenderTexture() override;

    int DynamicClassID() const override { return kClassRenderTexture; }
    void AwakeAfterLoad(int mode) override;
    int EstimateMemorySize() const override;

    int ReadDimension() const override { return m_Dimension; }
    bool CopyImageOut(const PixelBufferView&, int) override { return false; }
    int ReadDataWidth() const override { return m_Width; }
    int ReadDataHeight() const override { return m_Height; }
    bool IncludesMipLevels() const override { return m_MipMap; }
    int ReadMipCount() const override { return 1; }
    void PushSamplingSettings() override;
    void DropDeviceCopy(bool) override {}
    void RestoreDeviceCopy() override {}

    // --- description: a created texture refuses every change with an error
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int depthFormat);
    void SetFormat(int format);
    void SetDimension(int dimension);
    void SetVolumeDepth(int depth);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool sRGB);
    void SetEnableRandomWrite(bool enable);
    // Not part of the description: allowed at any time.
    void SetSurfaceHint(bool hint) { m_SurfaceHint = hint; }
    void SetDepthOption(bool option) { m_DepthOption = option; }
    void SetFlipYWhenActive(bool flip) { m_FlipYWhenActive = flip; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetDimension() const { return m_Dimension; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGB() const { return m_SRGB; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    bool GetSurfaceHint() const { return m_SurfaceHint; }
    bool GetDepthOption() const { return m_DepthOption; }
    bool GetFlipYWhenActive() const { return m_FlipYWhenActive; }
    int GetDepthTextureID() const { return m_DepthTexID; }
    bool IsDepthSampleable() const { return m_DepthSampleable; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolvedColorSurface() const { return m_ResolvedColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    int GetRegisteredMemory() const { return m_RegisteredMemory; }

    // --- device surfaces
    // Makes the surfaces (the old ones go first); false, with an error and no
    // surfaces, when the device cannot make this target.
    bool Create();
    void DestroySurfaces();
    // Also stops the texture from being the active target (with an error).
    void Release();
    // Null when render textures are off or rt is null; creates rt on demand.
    static RenderTexture* EnsureCreated(RenderTexture* rt);
    // Turning render textures off releases every render texture.
    static void SetEnabled(bool enabled);
    static bool GetEnabled();

    // --- target switching
    // rt null makes the back buffer current. False when nothing changed.
    static bool SetActive(RenderTexture* rt, int mipLevel = 0, int cubeFace = -1, uint32_t flags = 0);
    static void SetSRGBWriteForTarget(const RenderTexture* rt);
    void ResolveAntiAliased();
    // Copies a rectangle of the current target into this texture.
    void GrabFromActiveTarget(int x, int y, int width, int height);
    // Where texture targets are upside down relative to the back buffer, the
    // texel height's sign tells shaders so; true when it reads as flipped.
    bool AdjustTexelHeightSign(bool positive);
    void UpdateTexelSize();

    // --- contents
    void DiscardAllContents();
    void DiscardContents(bool color, bool depth);
    void MarkRestoreExpected();
    // Binds the texture as a global texture property marked as a render
    // target; returns the global sheet's entry (null without a global sheet).
    TexturePropertyEntry* SetGlobalShaderProperty(FastPropertyName name);
    // Whether the target (rt, or the back buffer when null) has stencil.
    static bool SupportsStencil(const RenderTexture* rt);

    static const char* GetClassStringStatic() { return "RenderTexture"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    // Every render texture made current at least once since loading, oldest first.
    static RenderTexture* FirstInList();
    RenderTexture* NextInList() const { return m_ListNext; }

    QORTA_DECLARE_OBJECT_SERIALIZE(RenderTexture)

private:
    bool RefuseWhenCreated(const char* message);
    void AppendToList();
    void RemoveFromList();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = kRTFormatARGB32;
    int32_t m_DepthFormat = kDepthFormat24;
    int32_t m_Dimension = 2;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_EnableRandomWrite = false;
    bool m_SurfaceHint = false;
    bool m_DepthOption = false;
    bool m_FlipYWhenActive = true;
    int m_DepthTexID = 0;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolvedColorSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    int32_t m_RegisteredMemory = 0;
    RenderTexture* m_ListPrev = nullptr;
    RenderTexture* m_ListNext = nullptr;
    bool m_InList = false;
    bool m_DepthSampleable = false;
};

void RegisterClass_RenderTexture();

bool RenderTexturesEnabled();
// Binds the colour surfaces and depth surface; rt is what becomes the
// device's active render texture (null for the back buffer).
bool ApplyRenderTargets(int count, RenderSurfaceBase** colors, RenderSurfaceBase* depth, RenderTexture* rt,
                        int mipLevel, int cubeFace, uint32_t flags);
RenderTexture* ActiveRenderTexture();
// Surfaces of rt, or of the back buffer when rt is null.
void DiscardRenderTextureContents(RenderTexture* rt, bool color, bool depth);
// After a lost context: every created render texture makes its surfaces again.
void RecreateAllRenderTextures();

// The name, the size and format fields, the three flags, alignment, then the
// sampling settings. References: only the name's part.
template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_GenerateMips, "m_GenerateMips");
        transfer.Transfer(m_SRGB, "m_SRGB");
        transfer.AlignTo4();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}
