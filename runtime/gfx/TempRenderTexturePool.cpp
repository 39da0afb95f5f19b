// The temporary render-texture pool: matching, reuse, creation and ageing.
#include "runtime/gfx/TempRenderTexturePool.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/PowerOfTwo.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>
#include <string>

namespace
{
TempRenderTexturePool* gPool = nullptr;


// Turns a stored ID back into a texture. The result is null when the object is gone or the ID
// belongs to another class, which is tested before the cast, so callers have to expect null.
RenderTexture* FindRenderTexture(int instanceID)
{
    Object* object = Object::InstanceIDToObjectNoLock(instanceID);
    return object != nullptr && object->GetClassID() == kClassRenderTexture ? static_cast<RenderTexture*>(object)
                                                                            : nullptr;
}

// Viewport size -> requested size: 0 or more takes it, -n divides it by n.
// (In 64 bits: scripts may pass the most negative int.)
int SizeFromViewport(int requested, int viewport)
{
    // With a viewport of 1920, -2 gives 960. A positive size is replaced too: Acquire calls this
    // for both sides as soon as one is 0 or less, so a request for 512 x 0 takes the whole
    // viewport.
    return requested >= 0 ? viewport : int(int64_t(viewport) / -int64_t(requested));
}
} // namespace

RenderTexture* TempRenderTexturePool::Acquire(int width, int height, int depthFormat, int format, uint32_t flags,
                                              int readWrite, int antiAliasing)
{
    GfxDevice* device = HasCurrentGfxDevice() ? &CurrentGfxDevice() : nullptr;
    // The two default formats are resolved before the search, because pooled textures are created
    // with, and compared by, the resolved format. Without a device the request keeps the value it
    // came with.
    if (format == kRTFormatDefault && device != nullptr)
        format = device->DefaultRenderTextureFormat();
    const int hdrFormat = device != nullptr ? device->DefaultHDRRenderTextureFormat() : -1;
    if (format == kRTFormatDefaultHDR && device != nullptr)
        format = hdrFormat;
    const bool linearSpace = ActiveColorSpaceOrNone() == 1;
    bool sRGB = readWrite == kTempRTReadWriteSRGB || (readWrite == kTempRTReadWriteDefault && linearSpace);
    // A render texture keeps sRGB only in the linear colour space: matching
    // against anything else would never find a texture given back.
    if (format == hdrFormat || !linearSpace)
        sRGB = false;

    const bool cube = (flags & kTempRTCubeMap) != 0;
    if (width <= 0 || height <= 0)
    {
        // A cube map has no size to take from a camera's rectangle, so it must name its own.
        if (cube)
            return nullptr;
        auto cameraRect = Registered<RenderTargetCameraSlots>().CurrentCameraPixelRect;
        int rect[4] = {};
        if (cameraRect == nullptr || !cameraRect(rect))
            return nullptr;
        width = SizeFromViewport(width, rect[2]);
        height = SizeFromViewport(height, rect[3]);
    }
    // A texture is at least one pixel wide and high (a viewport divided down
    // to nothing gives one): asking with what it will have lets it match.
    width = std::max(width, 1);
    // A height of 1080 divided by 2000 comes out as 0 and is raised to 1 here.
    height = std::max(height, 1);
    if (cube && (width != height || !IsPositivePowerOfTwo(width)))
        return nullptr;
    if (antiAliasing < 1 || antiAliasing > 8 || !IsPositivePowerOfTwo(antiAliasing))
        return nullptr;
    const int dimension = cube ? 4 : 2;
    const bool depthOption = (flags & kTempRTDepthOption) != 0;

    // The first match wins, and the list runs from the oldest release to the newest, so the
    // texture idle longest is reused first. An entry whose texture was destroyed elsewhere is
    // skipped here and erased later by ReleaseIdle.
    for (auto node = m_Free.begin(); node != m_Free.end(); ++node)
    {
        RenderTexture* rt = FindRenderTexture(node->instanceID);
        if (rt == nullptr || rt->GetDepthFormat() != depthFormat || rt->GetColorFormat() != format ||
            rt->ReadDimension() != dimension || rt->GetSRGB() != sRGB || rt->GetAntiAliasing() != antiAliasing ||
            rt->GetDepthOption() != depthOption)
            continue;
        const bool sameSize = rt->GetWidth() == width && rt->GetHeight() == height;
        // If 8192 was asked for and the device made 4096, the sizes differ but the remembered
        // request still matches. Without this test such a request would create a new texture each
        // time.
        const bool shrunkFromRequest =
            rt->IsCreated() && node->requested.width == width && node->requested.height == height;
        if (!sameSize && !shrunkFromRequest)
            continue;
        // Passes on the size of the first request, not the present one, so a shrunk texture can
        // still be found by it after its next release.
        NoteHandedOut(node->instanceID, node->requested);
        // Splicing moves the list node without allocating. The loop must not go on afterwards,
        // since the iterator now belongs to the spare list; each path from here returns.
        m_SpareFreeNodes.splice(m_SpareFreeNodes.end(), m_Free, node);
        TextureSettings& settings = rt->AccessSettings();
        // The previous user may have changed the sampling settings, so a reused texture starts
        // again from the defaults, with clamping and no anisotropy.
        settings.Reset();
        settings.m_WrapMode = TextureSettings::kWrapClamp;
        settings.m_Aniso = 0;
        rt->PushSamplingSettings();
        const bool discard = (flags & kTempRTDiscardContents) != 0;
        rt->SetSurfaceHint(discard);
        if (discard)
            rt->DiscardAllContents();
        return rt;
    }

    ++m_CreatedCount;
    auto* rt = static_cast<RenderTexture*>(
        Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    if (rt == nullptr)
        return nullptr;
    // Defaults come first, as they would overwrite the description set below; the awake call
    // follows once the description is complete.
    rt->ResetToDefaults();
    rt->ApplyHideFlags(4);
    rt->SetObjectName(("TempBuffer " + std::to_string(m_CreatedCount)).c_str());
    rt->SetWidth(width);
    rt->SetHeight(height);
    rt->SetFormat(format);
    rt->SetDepthFormat(depthFormat);
    rt->SetDimension(dimension);
    rt->SetSRGBReadWrite(sRGB);
    rt->SetAntiAliasing(antiAliasing);
    rt->SetDepthOption(depthOption);
    rt->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    NoteHandedOut(rt->GetInstanceID(), RequestedSize{width, height});
    return rt;
}

void TempRenderTexturePool::NoteHandedOut(int32_t instanceID, const RequestedSize& requested)
{
    if (m_SpareHandedOutNodes.empty())
    {
        m_HandedOut.emplace(instanceID, requested);
        return;
    }
    auto node = std::move(m_SpareHandedOutNodes.back());
    m_SpareHandedOutNodes.pop_back();
    // A map key can be changed only while its node is outside the map, which is why spare nodes
    // are kept as extracted handles.
    node.key() = instanceID;
    node.mapped() = requested;
    m_HandedOut.insert(std::move(node));
}

void TempRenderTexturePool::Release(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    auto found = m_HandedOut.find(texture->GetInstanceID());
    if (found == m_HandedOut.end())
    {
        LogString(kLogModeError, "Attempting to release RenderTexture that were not gotten as a temp buffer",
                  texture->GetInstanceID());
        return;
    }
    // Copied before the extraction, because the element must not be read through the iterator once
    // the node handle owns it.
    const RequestedSize requested = found->second;
    // Taking the entry out makes a second Release of the same texture fail the lookup above.
    // Otherwise it could be listed as free twice and be handed to two users.
    m_SpareHandedOutNodes.push_back(m_HandedOut.extract(found));
    const FreeNode freed{m_FrameCounter, texture->GetInstanceID(), requested};
    if (m_SpareFreeNodes.empty())
        m_Free.push_back(freed);
    else
    {
        m_SpareFreeNodes.front() = freed;
        // New releases go to the end on both paths, which keeps the list ordered by age.
        m_Free.splice(m_Free.end(), m_SpareFreeNodes, m_SpareFreeNodes.begin());
    }
}

void TempRenderTexturePool::ReleaseIdle(int maxAge)
{
    ++m_FrameCounter;
    for (auto node = m_Free.begin(); node != m_Free.end();)
    {
        const int age = m_FrameCounter - node->releaseStamp;
        // A texture released at frame 10 with a maxAge of 2 survives frames 11 and 12 and is
        // destroyed at 13, when its age is 3. A negative age counts as too old.
        if (age <= maxAge && age >= 0)
        {
            ++node;
            continue;
        }
        if (RenderTexture* rt = FindRenderTexture(node->instanceID))
            DestroyObjectNoChecks(rt);
        node = m_Free.erase(node);
    }
}

void TempRenderTexturePool::ReleaseAll()
{
    // Destroying may run code that asks the pool again: work on copies.
    std::map<int32_t, RequestedSize> handedOut;
    // After the swap the member map is empty, so giving back a texture that was handed out earlier
    // is refused with the error in Release.
    handedOut.swap(m_HandedOut);
    for (const auto& [instanceID, requested] : handedOut)
        if (RenderTexture* rt = FindRenderTexture(instanceID))
            DestroyObjectNoChecks(rt);
    std::list<FreeNode> free;
    free.swap(m_Free);
    for (const FreeNode& node : free)
        if (RenderTexture* rt = FindRenderTexture(node.instanceID))
            DestroyObjectNoChecks(rt);
}

void CreateTempRenderTexturePool()
{
    // A second call keeps the existing pool and its records.
    if (gPool == nullptr)
        gPool = new TempRenderTexturePool();
}

void DestroyTempRenderTexturePool()
{
    // The IDs are lost with the pool, so ReleaseAll has to run first if the textures are to be
    // destroyed through it.
    delete gPool;
    gPool = nullptr;
}

TempRenderTexturePool* TempRenderTexturePoolInstance() { return gPool; }
