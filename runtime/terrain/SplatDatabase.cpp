// SplatDatabase: alphamap upkeep, weight access and the base-map bake.
#include "runtime/terrain/SplatDatabase.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/TextureFormat.h"
#include "runtime/gfx/TextureSettings.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// The negated test sends NaN to 0 along with negative values. Others are rounded to the nearest
// step, so 0.5 gives 128.
uint8_t ChannelByte(float value)
{
    if (!(value >= 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return (uint8_t)(value * 255.0f + 0.5f);
}

// A float figure as a 32-bit fixed-point word; figures outside the range
// (an infinite repeat count from a zero tile size) and NaN become 0.
uint32_t ToFixed(double value)
{
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    // Going through a signed integer keeps the two's complement bits of a negative figure, which
    // the sampler masks can wrap. An offset of -1 texel becomes 0xFFFF0000, and the mask 0x3FFFF
    // of a texture 4 wide turns that into texel 3.
    return (uint32_t)(int32_t)value;
}

Object* ResolveAnyThread(int instanceID)
{
    return instanceID != 0 ? InstanceIDToObjectAnyThread(instanceID) : nullptr;
}

// One splat's texels at the level that matches the base map, with its
// 16.16 walk; a missing texture samples white.
struct SplatSampler
{
    // A single texel marks a constant color: the bake then reads entry 0 and ignores the walk, so
    // masks and steps may stay 0.
    std::vector<ColorRGBA32> texels;
    int width = 1;
    uint32_t maskX = 0, maskZ = 0, stepX = 0, stepZ = 0, startX = 0, startZ = 0;
};

// Picks the mip level whose texels come closest to base-map pixels, then sets up the walk over it.
// With a terrain 100 wide, tiles of 10 and a base map of 1024, a splat repeats 10 times and covers
// 102 pixels per repeat. A 512 texture then has an area ratio of 25, which gives level 2, 128
// texels wide, and a step of 1.25 texels per pixel.
void PrepareSampler(const SplatPrototype& splat, int index, const Vector3f& size, int baseResolution,
                    SplatSampler& sampler, bool& anySRGB)
{
    Texture2D* texture = CastToTexture2D(ResolveAnyThread(splat.texture.GetInstanceID()));
    if (texture == nullptr || !texture->HasPixels())
    {
        LogStringFormat(kLogModeError, 0, "Terrain splat %d is null.", index);
        sampler.texels.assign(1, ColorRGBA32(255, 255, 255, 255));
        return;
    }
    if (texture->GetColorSpace() != 0)
        anySRGB = true;
    const double repeatsX = (double)size.x / (double)splat.tileSize.x;
    const double repeatsZ = (double)size.z / (double)splat.tileSize.y;
    const int dataWidth = texture->ReadDataWidth(), dataHeight = texture->ReadDataHeight();
    // At least one pixel per repeat is assumed, which keeps the division below from dividing by
    // zero when tiles are tiny or their size is zero.
    const int64_t perX = std::max<int64_t>(1, (int64_t)ToFixed((double)baseResolution / repeatsX));
    const int64_t perZ = std::max<int64_t>(1, (int64_t)ToFixed((double)baseResolution / repeatsZ));
    const int64_t ratio = ((int64_t)dataWidth * dataHeight) / (perX * perZ);
    // The ratio compares areas and each level quarters the area, hence half the logarithm. A
    // texture with fewer texels than the pixels it covers gives ratio 0 and uses level 0.
    int mip = ratio > 0 ? (int)(std::log2((double)ratio) * 0.5) : 0;
    mip = std::clamp(mip, 0, std::max(0, texture->GetMipmapCount() - 1));
    const int w = std::max(dataWidth >> mip, 1), h = std::max(dataHeight >> mip, 1);
    sampler.width = w;
    sampler.texels.assign((size_t)w * h, ColorRGBA32(0, 0, 0, 0));
    if (!texture->GetPixels32(mip, sampler.texels.data()))
    {
        LogString(kLogModeError, "Failed to get pixels of splat texture");
        // A failed read turns the splat black, so it adds nothing to the bake, unlike a missing
        // texture, which counts as white.
        std::fill(sampler.texels.begin(), sampler.texels.end(), ColorRGBA32(0, 0, 0, 0));
    }
    // An AND with the mask replaces a modulo, which gives an exact repeat for power-of-two sizes.
    // The result cannot exceed the mask, so the texel index stays inside the level.
    sampler.maskX = (uint32_t)w * 65536u - 1u;
    sampler.maskZ = (uint32_t)h * 65536u - 1u;
    sampler.stepX = ToFixed(repeatsX * w / baseResolution * 65536.0);
    sampler.stepZ = ToFixed(repeatsZ * h / baseResolution * 65536.0);
    // The terrain size cancels out, leaving the offset in tiles times the level's width: an offset
    // of 5 with tiles of 10 starts 64 texels into a level 128 wide.
    sampler.startX = ToFixed((double)w * repeatsX * splat.tileOffset.x / size.x * 65536.0);
    sampler.startZ = ToFixed((double)h * repeatsZ * splat.tileOffset.y / size.z * 65536.0);
}
} // namespace

// Null for an object of another class as well, so callers handle it like a missing texture.
Texture2D* CastToTexture2D(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassTexture2D) ? static_cast<Texture2D*>(object) : nullptr;
}

// Writes level 0 only and has the smaller levels rebuilt from it. Textures without pixels are left
// alone.
void FillTextureWithColor(Texture2D* texture, const ColorRGBAf& color)
{
    if (texture == nullptr || !texture->HasPixels())
        return;
    const ColorRGBA32 pixel(ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b), ChannelByte(color.a));
    const int count = texture->ReadDataWidth() * texture->ReadDataHeight();
    std::vector<ColorRGBA32> pixels((size_t)count, pixel);
    texture->SetPixels32(0, pixels.data(), count);
    texture->RegenerateMipsAndSend();
}

SplatDatabase::SplatDatabase(TerrainData* owner) : m_Owner(owner) {}

SplatDatabase::~SplatDatabase()
{
    // Going through LiveBasemap avoids destroying a base map that has already been destroyed
    // elsewhere. The alphamaps are not destroyed here.
    DestroyObjectNoChecks(LiveBasemap());
    m_BaseMap = nullptr;
}

// m_BaseMap is a raw pointer, so once the texture is registered its ID is looked up to see whether
// the object still exists. If not, pointer and ID are both forgotten, and RecalculateBasemap makes
// a new texture. An ID of 0 means not yet registered, and the pointer is then returned unchecked.
Texture2D* SplatDatabase::LiveBasemap()
{
    if (m_BaseMap != nullptr && m_BaseMapID != 0 && InstanceIDToObjectAnyThread(m_BaseMapID) != m_BaseMap)
    {
        m_BaseMap = nullptr;
        m_BaseMapID = 0;
    }
    return m_BaseMap;
}

void SplatDatabase::RepairAfterRead()
{
    // The splat materials draw at most this many; each four more would cost
    // a whole alphamap made at the next wake-up.
    if (m_Splats.size() > (size_t)kMaxSplats)
    {
        LogStringFormat(kLogModeError, 0, "Terrain has %zu splats; only the first %d are kept", m_Splats.size(),
                        kMaxSplats);
        m_Splats.resize(kMaxSplats);
    }
    // Alphamaps and the base map are allocated from these two values, so they must be in range
    // before any texture is made.
    m_AlphamapResolution = std::clamp(m_AlphamapResolution, kMinResolution, kMaxResolution);
    m_BaseMapResolution = std::clamp(m_BaseMapResolution, kMinResolution, kMaxResolution);
}

// Null covers a bad index, a vanished object and an object that is not a texture alike.
Texture2D* SplatDatabase::GetAlphamapTexture(int index) const
{
    if (index < 0 || index >= (int)m_AlphaTextures.size())
        return nullptr;
    return CastToTexture2D(ResolveAnyThread(m_AlphaTextures[index].GetInstanceID()));
}

Texture2D* SplatDatabase::AllocateAlphamap(const ColorRGBAf& color)
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    texture->ResetToDefaults();
    char name[32];
    snprintf(name, sizeof(name), "SplatAlpha %u", (unsigned)m_AlphaTextures.size());
    texture->SetObjectName(name);
    texture->ResetFormatAndSize(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, kTexture2DMipMaps, 1, 0);
    texture->SetWrapMode(TextureSettings::kWrapClamp);
    FillTextureWithColor(texture, color);
    return texture;
}

// Fills gaps in the alphamap list and keeps textures that are already there, including any beyond
// the needed count. The bake itself is left to RecalculateBasemapIfDirty.
void SplatDatabase::AwakeAfterLoad(int mode)
{
    if ((mode & 2) != 0)
        return;
    const int needed = AlphamapsNeeded();
    if ((int)m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize(needed);
    // The first alphamap starts red, which gives the first splat full weight everywhere. The
    // others start at zero so the weights still add up to one.
    for (int i = 0; i < needed; ++i)
        if (GetAlphamapTexture(i) == nullptr)
            m_AlphaTextures[i] = PPtr<Texture2D>(
                AllocateAlphamap(i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0)));
    m_BaseMapDirty = true;
}

void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& splats)
{
    // Four splats share one alphamap, rounded up: 5 splats need 2, and none need 0, in which case
    // every alphamap is destroyed below.
    const int needed = ((int)splats.size() + 3) / 4;
    while ((int)m_AlphaTextures.size() < needed)
    {
        // Alphamaps added behind existing ones start at zero, so the weights painted so far keep
        // their effect.
        const ColorRGBAf color = m_AlphaTextures.empty() ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0);
        m_AlphaTextures.push_back(PPtr<Texture2D>(AllocateAlphamap(color)));
    }
    while ((int)m_AlphaTextures.size() > needed)
    {
        // The texture is destroyed while the list still holds its reference, because pop_back
        // drops it.
        DestroyObjectNoChecks(GetAlphamapTexture((int)m_AlphaTextures.size() - 1));
        m_AlphaTextures.pop_back();
    }
    m_Splats = splats;
    RecalculateBasemap(true);
}

// Changing the resolution does not resample: the painted weights are lost and the first splat
// covers the whole terrain again. Callers that want to keep them must read them first and write
// them back.
void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = std::clamp(resolution, kMinResolution, kMaxResolution);
    for (int i = 0; i < (int)m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = GetAlphamapTexture(i);
        if (texture == nullptr)
            continue;
        texture->Resize(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
        FillTextureWithColor(texture, i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
    }
    RecalculateBasemap(true);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    m_BaseMapResolution = std::clamp(resolution, kMinResolution, kMaxResolution);
    RecalculateBasemap(true);
}

// Weights are interleaved by splat, so out must hold width * height * splat count floats. Splat k
// sits in alphamap k / 4, channel k % 4: with 6 splats, the last is the green channel of alphamap
// 1. A missing alphamap is logged and yields zeros.
void SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* out) const
{
    if (width <= 0 || height <= 0 || out == nullptr)
        return;
    const int n = (int)m_Splats.size();
    std::vector<ColorRGBAf> colors((size_t)width * height);
    for (int i = 0; i < (int)m_AlphaTextures.size() && 4 * i < n; ++i)
    {
        Texture2D* texture = GetAlphamapTexture(i);
        std::fill(colors.begin(), colors.end(), ColorRGBAf(0, 0, 0, 0));
        if (texture == nullptr)
            LogStringFormat(kLogModeError, 0, "splatdatabase alphamap %d is null", i);
        else
            texture->GetPixels(x, y, width, height, 0, colors.data(), 0);
        const int channels = std::min(4, n - 4 * i);
        for (size_t p = 0; p < colors.size(); ++p)
        {
            const float values[4] = { colors[p].r, colors[p].g, colors[p].b, colors[p].a };
            for (int c = 0; c < channels; ++c)
                out[p * n + 4 * i + c] = values[c];
        }
    }
}

// Takes the layout that GetAlphamaps writes. Weights are stored as given, without being
// normalized, so the caller keeps their sum at one.
void SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* in)
{
    if (width <= 0 || height <= 0 || in == nullptr)
        return;
    const int n = (int)m_Splats.size();
    std::vector<ColorRGBAf> colors((size_t)width * height);
    for (int i = 0; i < (int)m_AlphaTextures.size() && 4 * i < n; ++i)
    {
        const int channels = std::min(4, n - 4 * i);
        for (size_t p = 0; p < colors.size(); ++p)
        {
            // Channels beyond the last splat are written as zero, so no stale weight shows up if a
            // splat is added later.
            float values[4] = { 0, 0, 0, 0 };
            for (int c = 0; c < channels; ++c)
                values[c] = in[p * n + 4 * i + c];
            colors[p] = ColorRGBAf(values[0], values[1], values[2], values[3]);
        }
        Texture2D* texture = GetAlphamapTexture(i);
        if (texture == nullptr)
        {
            LogStringFormat(kLogModeError, 0, "splatdatabase alphamap %d is null", i);
            continue;
        }
        texture->SetPixels(x, y, width, height, (int)colors.size(), colors.data(), 0, 0);
        texture->RegenerateMipsAndSend();
    }
    // Only marks the base map, so several edits in a row cost one bake.
    m_BaseMapDirty = true;
}

// Gathers the weights of all splats as bytes, interleaved by splat, R * R * n in total. It may
// change m_AlphamapResolution on the way, so callers must read that value after the call.
void SplatDatabase::ReadAlphamapBytes(std::vector<uint8_t>& out)
{
    const int n = (int)m_Splats.size();
    for (int i = 0; i < (int)m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = GetAlphamapTexture(i);
        if (texture == nullptr)
            LogStringFormat(kLogModeError, 0, "splatdatabase alphamap %d is null", i);
        else if (texture->ReadDataWidth() != m_AlphamapResolution)
        {
            if (i > 0)
                LogStringFormat(kLogModeError, 0,
                                "splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", i);
            else
            {
                LogStringFormat(kLogModeWarning, 0,
                                "splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: "
                                "please resave the terrain asset.",
                                i);
                // The first alphamap's real width wins over the setting. It is checked first, so
                // the later alphamaps are compared with the adopted value.
                m_AlphamapResolution = std::clamp(texture->ReadDataWidth(), 1, kMaxTexture2DSize);
            }
        }
    }
    const int R = m_AlphamapResolution;
    const size_t pixels = (size_t)R * R;
    out.assign(pixels * n, 0);
    std::vector<ColorRGBA32> colors;
    for (int i = 0; i < (int)m_AlphaTextures.size() && 4 * i < n; ++i)
    {
        Texture2D* texture = GetAlphamapTexture(i);
        colors.assign(pixels, ColorRGBA32(0, 0, 0, 0));
        // The sizes are tested before GetPixels32, because the buffer holds exactly R * R pixels.
        // A mismatched alphamap counts as zero weight.
        if (texture == nullptr || texture->ReadDataWidth() != R || texture->ReadDataHeight() != R ||
            !texture->GetPixels32(0, colors.data()))
        {
            LogStringFormat(kLogModeError, 0, "splatdatabase alphamap %d is invalid", i);
            std::fill(colors.begin(), colors.end(), ColorRGBA32(0, 0, 0, 0));
        }
        const int channels = std::min(4, n - 4 * i);
        for (size_t p = 0; p < pixels; ++p)
        {
            const uint8_t values[4] = { colors[p].r, colors[p].g, colors[p].b, colors[p].a };
            for (int c = 0; c < channels; ++c)
                out[p * n + 4 * i + c] = values[c];
        }
    }
}

// Blends all splats by their weights into one texture. With upload false the caller must run
// UploadBasemap on the main thread afterwards, since the pixels have only been changed in memory.
void SplatDatabase::RecalculateBasemap(bool upload)
{
    const int B = m_BaseMapResolution;
    if (LiveBasemap() == nullptr)
    {
        // Not registered: this may run on the loading thread; the main
        // thread registers and uploads it (UploadBasemap).
        m_BaseMap = static_cast<Texture2D*>(ProduceObject<Texture2D>(kMemTexture, kCreateObjectFromNonMainThread));
        m_BaseMap->ResetToDefaults();
        m_BaseMap->ResetFormatAndSize(B, B, kTexFormatRGBA32, kTexture2DMipMaps | kTexture2DKeepCurrent, 1, 0);
    }
    else if (m_BaseMap->ReadDataWidth() != B || m_BaseMap->ReadDataHeight() != B ||
             m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->IncludesMipLevels())
        m_BaseMap->ResetFormatAndSize(B, B, kTexFormatRGBA32, kTexture2DMipMaps | kTexture2DKeepCurrent, 1, 0);

    uint8_t* image = m_BaseMap->GetRawImageData();
    const int n = (int)m_Splats.size();
    // Without splats the base map is plain white with full alpha.
    if (image != nullptr && n == 0)
        std::fill(image, image + (size_t)B * B * 4, (uint8_t)255);
    else if (image != nullptr)
    {
        const Vector3f size = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
        std::vector<SplatSampler> samplers((size_t)n);
        bool anySRGB = false;
        for (int k = 0; k < n; ++k)
            PrepareSampler(m_Splats[k], k, size, B, samplers[k], anySRGB);
        // A single sRGB splat marks the whole base map as sRGB; texels are blended as stored,
        // without conversion.
        m_BaseMap->StoreColorSpace(anySRGB ? 1 : 0);

        std::vector<uint8_t> weights;
        ReadAlphamapBytes(weights);
        // Alphamap texels per base-map pixel in 16.16, computed after ReadAlphamapBytes has
        // settled the resolution. With 512 over 1024 it is 32768, so pixel 5 reads weight texel 2.
        // The factor is rounded down, so the last pixel stays within the alphamap.
        const uint64_t q = ((uint64_t)m_AlphamapResolution * 65536u) / (uint64_t)B;
        const int R = m_AlphamapResolution;
        std::vector<uint32_t> rowZ((size_t)n), columnX((size_t)n);
        // Starting half a step in samples each base-map pixel at its middle.
        for (int k = 0; k < n; ++k)
            rowZ[k] = samplers[k].maskZ & (samplers[k].startZ + samplers[k].stepZ / 2);
        uint32_t* out = reinterpret_cast<uint32_t*>(image);
        for (int by = 0; by < B; ++by)
        {
            // The walk along x restarts on every row, while rowZ carries on from row to row.
            for (int k = 0; k < n; ++k)
                columnX[k] = samplers[k].maskX & (samplers[k].startX + samplers[k].stepX / 2);
            const uint8_t* weightRow = weights.data() + (size_t)(((uint64_t)by * q) >> 16) * R * n;
            for (int bx = 0; bx < B; ++bx)
            {
                const uint8_t* weight = weightRow + (size_t)(((uint64_t)bx * q) >> 16) * n;
                uint32_t color = 0;
                for (int k = 0; k < n; ++k)
                {
                    const SplatSampler& s = samplers[k];
                    const ColorRGBA32& texel =
                        s.texels.size() == 1 ? s.texels[0]
                                             : s.texels[(size_t)(rowZ[k] >> 16) * s.width + (columnX[k] >> 16)];
                    const uint32_t a = weight[k];
                    // Three channels are summed inside one word, red in the lowest byte, and the
                    // alpha byte gets no share. Shifting by 8 instead of dividing by 255 makes
                    // full weight on white 254. The weights of a pixel must add up to no more than
                    // about 255, or a channel carries into the next.
                    color += ((a * texel.r) >> 8) | (((a * texel.g) >> 8) << 8) | (((a * texel.b) >> 8) << 16);
                    columnX[k] = s.maskX & (columnX[k] + s.stepX);
                }
                memcpy(out + (size_t)by * B + bx, &color, 4);
            }
            for (int k = 0; k < n; ++k)
                rowZ[k] = samplers[k].maskZ & (rowZ[k] + samplers[k].stepZ);
        }
    }
    m_BaseMap->RegenerateMipLevels();
    if (upload)
        UploadBasemap();
    m_BaseMapDirty = false;
}

// Returns true only when a bake took place, so the caller can tell whether the base map has
// changed.
bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

void SplatDatabase::UploadBasemap()
{
    if (LiveBasemap() == nullptr)
        return;
    // Registration happens once, on the first upload. From then on the ID is not 0, and
    // LiveBasemap can notice when the texture has been destroyed.
    if (m_BaseMapID == 0)
    {
        Object::RegisterNewObject(m_BaseMap);
        m_BaseMapID = m_BaseMap->GetInstanceID();
        m_BaseMap->ApplyHideFlags(kTerrainOwnedHideFlags);
        m_BaseMap->SetWrapMode(TextureSettings::kWrapClamp);
    }
    // Runs on every upload, not just the first, so that a rebaked image reaches the device as
    // well.
    m_BaseMap->AwakeAfterLoad(0);
}
