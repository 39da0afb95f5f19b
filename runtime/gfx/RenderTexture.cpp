// RenderTexture: description setters, device surfaces, target switching and
// the list of render textures.
#include "runtime/gfx/RenderTexture.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/PowerOfTwo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/RenderSurfaceBase.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
const int kBytesPerPixel[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
const int kDepthBytes[3] = {0, 2, 4};

// Colour surface flags.
const uint32_t kColorMipMaps = 0x02;
const uint32_t kColorSRGB = 0x04;
const uint32_t kColorRandomWrite = 0x10;
const uint32_t kSurfaceNoTexture = 0x40;
const uint32_t kColorGenerateMips = 0x80;
// Depth surface flags.
const uint32_t kDepthShadowMap = 0x08;
const uint32_t kDepthOption = 0x20;

const char* const kCreateFailedPrefix = "RenderTexture.Create failed";

bool gRenderTexturesEnabled = true;
RenderTexture* gListHead = nullptr;
RenderTexture* gListTail = nullptr;


GfxDevice* DeviceOrNull() { return HasCurrentGfxDevice() ? &CurrentGfxDevice() : nullptr; }

void CreateFailed(const char* reason)
{
    std::string message = kCreateFailedPrefix;
    message += reason;
    LogString(kLogModeError, message.c_str());
}

void ReleaseSurfaceIfAny(GfxDevice* device, RenderSurfaceBase*& surface)
{
    if (surface != nullptr && device != nullptr)
        device->ReleaseSurface(surface);
    surface = nullptr;
}
} // namespace

bool IsDepthRenderTextureFormat(int format) { return format == kRTFormatDepth || format == kRTFormatShadowMap; }

bool RenderTextureFormatNeedsFilterSupport(int format)
{
    return format == 1 || format == 2 || format == 3 || format == 13 || format == 15;
}

int RenderTextureFormatBytesPerPixel(int format)
{
    return format >= 0 && format < kRTFormatCount ? kBytesPerPixel[format] : 0;
}

bool RenderTexturesEnabled() { return GetGfxCaps().hasRenderTextures && gRenderTexturesEnabled; }

RenderTexture* ActiveRenderTexture()
{
    return HasCurrentGfxDevice() ? CurrentGfxDevice().GetActiveRenderTexture() : nullptr;
}

// --- construction and the list

RenderTexture::RenderTexture(MemoryLabel label, int creationMode) : Texture(label, creationMode)
{
    m_TextureSettings.m_WrapMode = TextureSettings::kWrapClamp;
    m_DepthTexID = HasCurrentGfxDevice() ? RenderThreadGfxDevice().MakeTextureID() : 0;
}

RenderTexture::~RenderTexture()
{
    Release();
    RemoveFromList();
    if (m_DepthTexID != 0)
    {
        TextureIDMap::Erase(m_DepthTexID);
        if (HasCurrentGfxDevice())
            RenderThreadGfxDevice().ReleaseTextureID(m_DepthTexID);
        m_DepthTexID = 0;
    }
}

Object* RenderTexture::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<RenderTexture>(label, creationMode);
}

void RenderTexture::AppendToList()
{
    RemoveFromList();
    m_ListPrev = gListTail;
    m_ListNext = nullptr;
    if (gListTail != nullptr)
        gListTail->m_ListNext = this;
    else
        gListHead = this;
    gListTail = this;
    m_InList = true;
}

void RenderTexture::RemoveFromList()
{
    if (!m_InList)
        return;
    (m_ListPrev != nullptr ? m_ListPrev->m_ListNext : gListHead) = m_ListNext;
    (m_ListNext != nullptr ? m_ListNext->m_ListPrev : gListTail) = m_ListPrev;
    m_ListPrev = m_ListNext = nullptr;
    m_InList = false;
}

RenderTexture* RenderTexture::FirstInList() { return gListHead; }

void RenderTexture::AwakeAfterLoad(int)
{
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    // Files may hold any value: the devices know only none, 16 and 24 bits.
    m_DepthFormat = std::clamp(m_DepthFormat, int32_t(kDepthFormatNone), int32_t(kDepthFormat24));
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_MipMap = false;
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    if ((!IsPositivePowerOfTwo(m_Width) || !IsPositivePowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == TextureSettings::kWrapRepeat)
        m_TextureSettings.m_WrapMode = TextureSettings::kWrapClamp;
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = TextureSettings::kWrapClamp;
    if (RenderTextureFormatNeedsFilterSupport(m_ColorFormat) && !GetGfxCaps().hasHalfFloatLinearFilter)
        m_TextureSettings.m_FilterMode = TextureSettings::kFilterNearest;
    AppendToList();
    UpdateTexelSize();
}

int RenderTexture::EstimateMemorySize() const
{
    return EstimateRenderTextureMemory(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension,
                                       m_MipMap, m_AntiAliasing);
}

int EstimateRenderTextureMemory(int width, int height, int volumeDepth, int format, int depthFormat, int dimension,
                                bool mipMaps, int antiAliasing)
{
    // Sizes come from files and scripts, up to the int range: every product
    // saturates (far above the int range the result saturates to anyway).
    const int64_t kCap = int64_t(1) << 40;
    const auto mul = [kCap](int64_t a, int64_t b) -> int64_t {
        a = std::max<int64_t>(a, 0);
        b = std::max<int64_t>(b, 0);
        return a != 0 && b > kCap / a ? kCap : std::min(a * b, kCap);
    };
    const GfxCaps& caps = GetGfxCaps();
    int64_t bytesPerPixel = RenderTextureFormatBytesPerPixel(format);
    if ((format == kRTFormatDepth && caps.hasDepthTextures) || (format == kRTFormatShadowMap && caps.hasShadowSamplers))
        bytesPerPixel = 0;
    const int64_t pixels = mul(width, height);
    int64_t colorBytes = mul(bytesPerPixel, pixels);
    if (dimension == kTexDimCube)
        colorBytes = mul(colorBytes, 6);
    else if (dimension == kTexDim3D)
        colorBytes = mul(colorBytes, volumeDepth);
    if (mipMaps && caps.hasRenderTextureMipMaps)
        colorBytes += colorBytes / 3;
    const int depthBytes = depthFormat >= 0 && depthFormat <= 2 ? kDepthBytes[depthFormat] : 0;
    const int64_t total = mul(colorBytes + mul(pixels, depthBytes), antiAliasing);
    return (int)std::min<int64_t>(total, INT_MAX);
}

// --- description

bool RenderTexture::RefuseWhenCreated(const char* message)
{
    if (!IsCreated())
        return false;
    LogString(kLogModeError, message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int depthFormat)
{
    if (RefuseWhenCreated("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = depthFormat;
}

void RenderTexture::SetFormat(int format)
{
    if (RefuseWhenCreated("Changing format of render texture that is loaded not supported!"))
        return;
    if (format == kRTFormatDefault && HasCurrentGfxDevice())
        format = CurrentGfxDevice().DefaultRenderTextureFormat();
    m_ColorFormat = format;
    if (IsDepthRenderTextureFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int dimension)
{
    if (dimension == m_Dimension ||
        RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth == m_VolumeDepth ||
        RefuseWhenCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_VolumeDepth = depth;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        LogString(kLogModeError, "Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (samples == m_AntiAliasing ||
        RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    const GfxCaps& caps = GetGfxCaps();
    mipMap = mipMap && caps.hasRenderTextureMipMaps && !(m_Dimension == kTexDimCube && caps.noMipMappedCubeRenderTextures) &&
             !(m_Dimension == kTexDim3D && caps.noMipMappedVolumeRenderTextures);
    if (mipMap == m_MipMap || RefuseWhenCreated("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    m_MipMap = mipMap;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate)
    {
        LogString(kLogModeWarning, "Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                  GetInstanceID());
        generate = true;
    }
    if (generate == m_GenerateMips || RefuseWhenCreated("Can't change mipmap generation of already created RenderTexture"))
        return;
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (RefuseWhenCreated("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    const int hdrFormat = HasCurrentGfxDevice() ? CurrentGfxDevice().DefaultHDRRenderTextureFormat() : -1;
    m_SRGB = sRGB && ActiveColorSpaceOrNone() == 1 && m_ColorFormat != hdrFormat;
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (enable == m_EnableRandomWrite ||
        RefuseWhenCreated("Can't change random write mode of already created render texture!"))
        return;
    m_EnableRandomWrite = enable;
}

// --- surfaces

bool RenderTexture::Create()
{
    GfxDevice* device = DeviceOrNull();
    if (!RenderTexturesEnabled() || device == nullptr)
        return false;
    DestroySurfaces();
    const GfxCaps& caps = GetGfxCaps();

    if (m_Width < 1 || m_Height < 1)
    {
        CreateFailed(": width & height must be larger than 0");
        return false;
    }
    const bool cube = m_Dimension == kTexDimCube;
    const bool volume = m_Dimension == kTexDim3D;
    if (cube && (!IsPositivePowerOfTwo(m_Width) || !IsPositivePowerOfTwo(m_Height) || m_Width != m_Height))
    {
        CreateFailed(": cube maps must be power of two and width must match height");
        return false;
    }
    while (!device->FitsMaxRenderTextureSize(m_Width, m_Height, m_ColorFormat))
    {
        if (!IsPositivePowerOfTwo(m_Width) || !IsPositivePowerOfTwo(m_Height))
        {
            CreateFailed(": requested size is too large.");
            return false;
        }
        if (caps.maxRenderBufferSize <= 3)
        {
            CreateFailed(": maxRenderTextureSize is too small");
            return false;
        }
        // Halving brings a size down to a working limit set below what the
        // device can make; past the device's own maximum it would only turn a
        // script's mistake into a surface of the largest size (gigabytes)
        // that nobody asked for.
        const int deviceMaximum = std::max(caps.maxRenderBufferSize, device->GetMaxRenderTextureSize());
        if (m_Width > deviceMaximum || m_Height > deviceMaximum)
        {
            CreateFailed(": requested size is too large.");
            return false;
        }
        // Halving stops at 4: a device whose own limit is below that would
        // otherwise be asked forever.
        if (m_Width <= 4 && m_Height <= 4)
        {
            CreateFailed(": requested size is too large.");
            return false;
        }
        // A side at 4 or below stays as it is: 65536 x 1 halves to 32768 x 1.
        if (m_Width > 4)
            m_Width /= 2;
        if (m_Height > 4)
            m_Height /= 2;
    }
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount || !caps.supportsRenderTextureFormat[m_ColorFormat])
    {
        CreateFailed(": format unsupported.");
        return false;
    }
    const bool powerOfTwo = IsPositivePowerOfTwo(m_Width) && IsPositivePowerOfTwo(m_Height);
    if (!powerOfTwo && caps.npotRenderTextureLevel == 0)
    {
        CreateFailed(": non-power-of-two sizes not supported.");
        return false;
    }
    if (cube && (!caps.hasRenderToCubeMap || IsDepthRenderTextureFormat(m_ColorFormat)))
    {
        CreateFailed(": cubemap not supported.");
        return false;
    }
    if (volume && (!caps.has3DTextures || !caps.hasRenderToVolumeTexture))
    {
        CreateFailed(": volume texture not supported.");
        return false;
    }

    const bool nativeDepth = (m_ColorFormat == kRTFormatShadowMap && caps.hasShadowSamplers) ||
                             (m_ColorFormat == kRTFormatDepth && caps.hasDepthTextures);
    if (nativeDepth && m_DepthFormat == kDepthFormatNone)
    {
        LogString(kLogModeWarning,
                  "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to "
                  "a 16 bit depth buffer.",
                  GetInstanceID());
        m_DepthFormat = kDepthFormat16;
    }
    const int samples = m_Dimension == kTexDim2D && caps.hasMultisampling ? std::clamp(m_AntiAliasing, 1, 8) : 1;
    const bool mipMaps = m_MipMap && caps.hasRenderTextureMipMaps && !(cube && caps.noMipMappedCubeRenderTextures) &&
                         !(volume && caps.noMipMappedVolumeRenderTextures) && powerOfTwo && samples < 2;
    const bool separateResolve = !nativeDepth && samples > 1 && !caps.hasMultisampledRenderToTexture;

    int colorTexID = 0;
    int depthTexID = 0;
    if (nativeDepth)
    {
        depthTexID = m_TextureID;
        m_DepthSampleable = false;
    }
    else
    {
        colorTexID = separateResolve ? 0 : m_TextureID;
        m_DepthSampleable = m_Dimension == kTexDim2D && m_DepthFormat != kDepthFormatNone && samples < 2 &&
                            caps.hasDepthStencilRenderTextures && !caps.noSampleableDepthSurfaces;
        depthTexID = m_DepthSampleable ? m_DepthTexID : 0;
    }

    uint32_t colorFlags = 0;
    if (mipMaps)
        colorFlags |= kColorMipMaps;
    if (m_SRGB)
        colorFlags |= kColorSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= kColorRandomWrite;
    if (colorTexID == 0 && samples < 2)
        colorFlags |= kSurfaceNoTexture;
    if (m_GenerateMips)
        colorFlags |= kColorGenerateMips;
    m_ColorSurface = device->MakeColorSurface(colorTexID, m_Width, m_Height, samples, m_VolumeDepth, m_ColorFormat,
                                              m_Dimension, colorFlags);
    if (separateResolve)
        m_ResolvedColorSurface = device->MakeColorSurface(m_TextureID, m_Width, m_Height, 1, m_VolumeDepth,
                                                          m_ColorFormat, m_Dimension, colorFlags);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kDepthShadowMap;
    if (m_DepthOption)
        depthFlags |= kDepthOption;
    if (depthTexID == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kSurfaceNoTexture;
    m_DepthSurface = device->MakeDepthSurface(depthTexID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat,
                                              depthFlags);

    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr || (separateResolve && m_ResolvedColorSurface == nullptr))
    {
        LogString(kLogModeError, kCreateFailedPrefix);
        DestroySurfaces();
        return false;
    }
    m_RegisteredMemory = EstimateMemorySize();
    device->AddRenderTextureMemory(m_RegisteredMemory);
    if (m_SurfaceHint)
    {
        device->ConfigureSurface(m_ColorSurface, 2, -4);
        device->ConfigureSurface(m_DepthSurface, 2, -4);
    }
    TextureIDMap::InsertUnique(m_TextureID, this);
    if (m_DepthSampleable)
        TextureIDMap::InsertUnique(m_DepthTexID, this);
    StoreColorSpace(m_SRGB ? 1 : 0);
    PushSamplingSettings();
    UpdateTexelSize();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = DeviceOrNull();
    if (IsCreated() && device != nullptr)
        device->AddRenderTextureMemory(-int64_t(m_RegisteredMemory));
    m_RegisteredMemory = 0;
    ReleaseSurfaceIfAny(device, m_ColorSurface);
    ReleaseSurfaceIfAny(device, m_ResolvedColorSurface);
    ReleaseSurfaceIfAny(device, m_DepthSurface);
}

void RenderTexture::Release()
{
    if (HasCurrentGfxDevice() && CurrentGfxDevice().GetActiveRenderTexture() == this)
    {
        LogString(kLogModeError, "Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        CurrentGfxDevice().SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

RenderTexture* RenderTexture::EnsureCreated(RenderTexture* rt)
{
    if (!RenderTexturesEnabled() || rt == nullptr)
        return nullptr;
    if (rt->m_ColorSurface != nullptr)
        return rt;
    if (rt->m_DepthSurface == nullptr)
        rt->Create();
    return rt->IsCreated() ? rt : nullptr;
}

void RenderTexture::SetEnabled(bool enabled)
{
    if (!enabled)
    {
        SetActive(nullptr, 0, -1, 0);
        for (RenderTexture* rt = gListHead; rt != nullptr; rt = rt->m_ListNext)
            rt->Release();
    }
    gRenderTexturesEnabled = enabled;
}

bool RenderTexture::GetEnabled() { return gRenderTexturesEnabled; }

void RecreateAllRenderTextures()
{
    for (RenderTexture* rt = RenderTexture::FirstInList(); rt != nullptr; rt = rt->NextInList())
        if (rt->IsCreated())
            rt->Create();
}

// --- target switching

bool ApplyRenderTargets(int count, RenderSurfaceBase** colors, RenderSurfaceBase* depth, RenderTexture* rt,
                        int mipLevel, int cubeFace, uint32_t flags)
{
    if (!HasCurrentGfxDevice() || count < 1 || colors == nullptr)
        return false;
    GfxDevice& device = CurrentGfxDevice();
    if (!RenderTexturesEnabled())
    {
        std::fill(colors, colors + count, nullptr);
        colors[0] = device.ReadBackBufferColor();
        depth = device.ReadBackBufferDepth();
        rt = nullptr;
    }
    RenderSurfaceBase* first = colors[0];
    const bool toTexture = first != nullptr && !first->backBuffer;
    const int width = toTexture ? first->width : 1;
    const int height = toTexture ? first->height : 1;
    mipLevel = std::clamp(mipLevel, 0, std::max(MipChainLength(width, height, 1) - 1, 0));

    RenderSurfaceBase* previousColor = device.ReadActiveColorSurface(0);
    RenderSurfaceBase* previousDepth = device.ReadActiveDepthSurface();
    if (previousColor != first || (flags & kRTResolveAlways))
        if (RenderTexture* active = device.GetActiveRenderTexture(); active != nullptr && active->GetAntiAliasing() >= 2)
            active->ResolveAntiAliased();

    device.BindRenderTargets(count, colors, depth, mipLevel, cubeFace);
    if (previousColor == first && previousDepth == depth && toTexture)
        return false;

    device.SetActiveRenderTexture(rt);
    if (!(flags & kRTKeepViewport))
    {
        if (toTexture)
            device.AssignViewport(0, 0, width >> mipLevel, height >> mipLevel);
        else if (auto viewport = Registered<RenderTargetCameraSlots>().BackBufferViewport)
        {
            int rect[4] = {};
            if (viewport(rect))
                device.AssignViewport(rect[0], rect[1], rect[2], rect[3]);
        }
    }
    device.SetProjectionYFlip(toTexture && rt != nullptr && rt->GetFlipYWhenActive() &&
                              !device.RenderTargetsNeedNoYFlip());
    return true;
}

bool RenderTexture::SetActive(RenderTexture* rt, int mipLevel, int cubeFace, uint32_t flags)
{
    if (!HasCurrentGfxDevice())
        return false;
    GfxDevice& device = CurrentGfxDevice();
    rt = EnsureCreated(rt);
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    if (rt != nullptr)
    {
        color = rt->m_ColorSurface;
        depth = rt->m_DepthSurface;
        if (!rt->m_MipMap)
            mipLevel = 0;
    }
    else
    {
        color = device.ReadBackBufferColor();
        depth = device.ReadBackBufferDepth();
        mipLevel = 0;
    }
    return ApplyRenderTargets(1, &color, depth, rt, mipLevel, cubeFace, flags);
}

void RenderTexture::SetSRGBWriteForTarget(const RenderTexture* rt)
{
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().SetSRGBWrite(ActiveColorSpaceOrNone() == 1 && (rt == nullptr || rt->m_SRGB));
}

void RenderTexture::ResolveAntiAliased()
{
    if (m_ResolvedColorSurface != nullptr && HasCurrentGfxDevice())
        CurrentGfxDevice().ResolveMultisampleSurface(m_ColorSurface, m_ResolvedColorSurface);
}

void RenderTexture::GrabFromActiveTarget(int x, int y, int width, int height)
{
    if (!HasCurrentGfxDevice())
        return;
    if (!IsCreated())
        Create();
    // An anti-aliased texture has a resolve surface only where the device
    // multisamples into a separate buffer; otherwise the colour surface is
    // the texture itself.
    RenderSurfaceBase* destination = m_ResolvedColorSurface != nullptr ? m_ResolvedColorSurface : m_ColorSurface;
    if (destination == nullptr)
        return;
    // In 64 bits: a negative width and a far-left x would overflow an int.
    int64_t clippedWidth = width;
    int64_t clippedHeight = height;
    if (x < 0)
    {
        clippedWidth += x;
        x = 0;
    }
    if (y < 0)
    {
        clippedHeight += y;
        y = 0;
    }
    width = int(std::clamp<int64_t>(clippedWidth, INT_MIN, m_Width));
    height = int(std::clamp<int64_t>(clippedHeight, INT_MIN, m_Height));
    // A rectangle wholly left of or below the target copies nothing.
    if (width <= 0 || height <= 0)
        return;
    GfxDevice& device = CurrentGfxDevice();
    device.CopyTargetIntoRenderTexture(destination, m_DepthSurface, x, y, width, height);
    device.CountRenderTextureCopy();
}

bool RenderTexture::AdjustTexelHeightSign(bool positive)
{
    if (!HasCurrentGfxDevice() || CurrentGfxDevice().RenderTargetsNeedNoYFlip())
        return true;
    const bool wasNegative = m_TexelSize[1] < 0.0f;
    const float magnitude = std::fabs(m_TexelSize[1]);
    m_TexelSize[1] = positive ? magnitude : -magnitude;
    return wasNegative && m_TexelSize[1] < 0.0f;
}

void RenderTexture::UpdateTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    PushUVScaleToProperties();
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

void RenderTexture::PushSamplingSettings()
{
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_DepthSampleable)
        m_TextureSettings.m_Aniso = 0;
    const int colorSpace = DeviceColorSpace();
    m_TextureSettings.ApplyToDevice(m_TextureID, m_Dimension, m_MipMap, colorSpace, false);
    if (m_DepthSampleable)
        m_TextureSettings.ApplyToDevice(m_DepthTexID, m_Dimension, m_MipMap, colorSpace, false);
    PushMipBiasToProperties();
}

// --- contents

void DiscardRenderTextureContents(RenderTexture* rt, bool color, bool depth)
{
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    RenderSurfaceBase* colorSurface = rt ? rt->GetColorSurface() : device.ReadBackBufferColor();
    RenderSurfaceBase* resolved = rt ? rt->GetResolvedColorSurface() : nullptr;
    RenderSurfaceBase* depthSurface = rt ? rt->GetDepthSurface() : device.ReadBackBufferDepth();
    if (color)
    {
        if (colorSurface != nullptr)
            device.DiscardSurfaceContents(colorSurface);
        if (resolved != nullptr)
            device.DiscardSurfaceContents(resolved);
    }
    if (depth && depthSurface != nullptr)
        device.DiscardSurfaceContents(depthSurface);
}

void RenderTexture::DiscardAllContents()
{
    if (IsCreated())
        DiscardRenderTextureContents(this, true, true);
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (IsCreated())
        DiscardRenderTextureContents(this, color, depth);
}

void RenderTexture::MarkRestoreExpected()
{
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    device.MarkSurfaceRestoreExpected(m_ColorSurface);
    device.MarkSurfaceRestoreExpected(m_DepthSurface);
    device.MarkSurfaceRestoreExpected(m_ResolvedColorSurface);
}

TexturePropertyEntry* RenderTexture::SetGlobalShaderProperty(FastPropertyName name)
{
    Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet();
    if (sheet == nullptr)
        return nullptr;
    TexturePropertyEntry* entry = sheet->SetTextureProperty(name, this).entry;
    if (entry == nullptr)
        return nullptr;
    entry->SetMatrix(Matrix4x4f::Identity().GetPtr());
    entry->m_MatrixIsIdentity = true;
    entry->SetScale(1.0f, 1.0f);
    entry->SetOffset(0.0f, 0.0f);
    return entry;
}

bool RenderTexture::SupportsStencil(const RenderTexture* rt)
{
    if (!GetGfxCaps().hasStencil)
        return false;
    const int depthFormat = rt != nullptr ? rt->m_DepthFormat
                                          : (HasCurrentGfxDevice() ? CurrentGfxDevice().GetBackBufferDepthFormat() : 0);
    return depthFormat > 1;
}

// --- registration

void RenderTexture::RegisterClass()
{
    RegisterClassWithBase(kClassRenderTexture, kClassTexture, Texture::RegisterClass, "RenderTexture",
                          sizeof(RenderTexture), Produce, false);
}

void RenderTexture::InitializeClass()
{
    Registered<GraphicsResourceSlots>().RecreateAllRenderTextures = RecreateAllRenderTextures;
}

void RenderTexture::CleanupClass()
{
    Registered<GraphicsResourceSlots>().RecreateAllRenderTextures = nullptr;
    gRenderTexturesEnabled = true;
}

void RegisterClass_RenderTexture()
{
    RegisterClassCallbacks(kClassRenderTexture, RenderTexture::RegisterClass, RenderTexture::InitializeClass, nullptr,
                           RenderTexture::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
