// Textures, samplers, formats and render surfaces of the Metal device.
#include "runtime/gfx/metal/MetalTextures.h"

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/TextureFormat.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/TextureUploadCommonGLES.h"
#include "runtime/gfx/metal/MetalClasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Not retained, so whoever sets it must keep the device alive while it is set here. While it is
// null, no texture or sampler is made.
MTLDevice* gResourceDevice = nullptr;

// Entries come from blocks of 255, chained through a free list, so binding
// and freeing textures does not go to the heap each time.
class MetalTextureEntryPool
{
public:
    static constexpr int kBlockEntries = 255;

    MetalTextureEntry* Take()
    {
        if (m_Free.empty())
        {
            // The arrays sit behind unique_ptr, so growing m_Blocks moves the pointers and not the
            // entries. Their addresses must stay fixed because TextureIdMap stores them as
            // integers.
            m_Blocks.push_back(std::make_unique<MetalTextureEntry[]>(kBlockEntries));
            MetalTextureEntry* block = m_Blocks.back().get();
            // Pushed last to first, so a fresh block is handed out from its entry 0 upwards.
            for (int i = kBlockEntries - 1; i >= 0; --i)
                m_Free.push_back(block + i);
        }
        MetalTextureEntry* entry = m_Free.back();
        m_Free.pop_back();
        *entry = MetalTextureEntry{};
        ++m_Live;
        return entry;
    }
    // Only wipes the record: the texture reference must already be released, as FreeEntry does.
    // Giving an entry back twice would let two ids share it later.
    void Give(MetalTextureEntry* entry)
    {
        *entry = MetalTextureEntry{};
        m_Free.push_back(entry);
        --m_Live;
    }
    int Live() const { return m_Live; }

private:
    std::vector<std::unique_ptr<MetalTextureEntry[]>> m_Blocks;
    std::vector<MetalTextureEntry*> m_Free;
    int m_Live = 0;
};

MetalTextureEntryPool& EntryPool()
{
    // Built at first use, which avoids depending on the order in which globals are initialised.
    static MetalTextureEntryPool pool;
    return pool;
}

MTLTexture* NewMetalTexture(uint32_t type, int width, int height, uint32_t pixelFormat, int mipCount, int samples,
                            int depth = 1)
{
    // Format 0 is how the format functions say Metal has no match, so unsupported formats end here
    // with null.
    if (gResourceDevice == nullptr || pixelFormat == 0)
        return nullptr;
    MTLTextureDescriptor* desc = NewMetalObject<MTLTextureDescriptor>(kMetalTextureDescriptor);
    if (desc == nullptr)
        return nullptr;
    desc->setTextureType(MTLTextureType(type));
    desc->setWidth(uint32_t(width));
    desc->setHeight(uint32_t(height));
    // Depth, mip count and sample count of 0 or less are taken as 1.
    desc->setDepth(uint32_t(std::max(depth, 1)));
    desc->setPixelFormat(MTLPixelFormat(pixelFormat));
    desc->setMipmapLevelCount(uint32_t(std::max(mipCount, 1)));
    desc->setSampleCount(uint32_t(std::max(samples, 1)));
    MTLTexture* texture = gResourceDevice->newTextureWithDescriptor(desc);
    desc->release();
    // The creation reference passes to the caller, who must release it or store it as the owner.
    return texture;
}

void TrackTexture(MTLTexture* texture, size_t bytes)
{
    if (texture != nullptr)
        RegisterTrackedAllocation(texture, bytes, nullptr, __FILE__, __LINE__);
}

void UntrackTexture(MTLTexture* texture)
{
    // The tracker knows a texture by its address, so this must run before the release that may
    // free that address for another object.
    if (texture != nullptr)
        UnregisterTrackedAllocation(texture);
}

// The entry of the id with a texture matching the upload, made or replaced
// as needed; null when no texture can be made.
MTLTexture* TextureForUpload(int textureID, uint32_t type, int width, int height, uint32_t pixelFormat, int mipCount,
                             size_t trackedBytes, int depth = 1)
{
    MetalTextureEntry* entry = MetalTextures::Find(textureID);
    if (entry != nullptr && entry->texture != nullptr)
    {
        MTLTexture* old = entry->texture;
        // Size, depth, pixel format, mip count and type must all match for the old texture to be
        // refilled in place. Otherwise it is replaced, as none of these can change on an existing
        // texture.
        if (old->width() == uint32_t(width) && old->height() == uint32_t(height) &&
            old->depth() == uint32_t(depth) && old->pixelFormat() == pixelFormat &&
            old->mipmapLevelCount() == uint32_t(mipCount) && uint32_t(old->textureType()) == type)
            return old;
        UntrackTexture(old);
        old->release();
        // Nulled at once: if the new texture cannot be made, the id keeps an entry with no texture
        // instead of a released pointer.
        entry->texture = nullptr;
    }
    MTLTexture* texture = NewMetalTexture(type, width, height, pixelFormat, mipCount, 1, depth);
    if (texture == nullptr)
        return nullptr;
    // The entry is made only after the texture exists, so a failed first upload leaves the id
    // unmapped.
    if (entry == nullptr)
    {
        entry = MetalTextures::NewEntry(nullptr);
        TextureIdMap::Update(textureID, reinterpret_cast<intptr_t>(entry));
    }
    // Stored without a retain: the entry takes over the creation reference, which is why NewEntry
    // was given null above.
    entry->texture = texture;
    TrackTexture(texture, trackedBytes);
    return texture;
}

size_t TrackedBytes(int width, int height, TextureFormat format, int mipCount)
{
    const double bytes = double(DeviceImageByteSize(width, height, format));
    // A mip chain adds about a third to the base level, so 262144 bytes with mips count as 348651.
    // This is an estimate for the tracker and sizes no buffer.
    return size_t(mipCount < 2 ? bytes : bytes * 1.33);
}
} // namespace

void MetalSetResourceDevice(MTLDevice* device)
{
    gResourceDevice = device;
}

MTLDevice* MetalResourceDevice()
{
    return gResourceDevice;
}

// ---- Formats ------------------------------------------------------------------

MetalTextureFormat MetalPixelFormatForTexture(TextureFormat format, bool sRGB)
{
    // Each case gives the Metal format and the layout the bytes must have when uploaded. Where
    // that layout differs from the input format, the uploads convert first. Cases without pick
    // give the same format whether or not sRGB is asked for.
    const auto pick = [sRGB](uint32_t linear, uint32_t srgb) { return sRGB ? srgb : linear; };
    switch (format)
    {
    case kTexFormatAlpha8: return {1, format};
    case kTexFormatARGB4444: return {42, kTexFormatRGBA4444};
    case kTexFormatRGBA4444: return {42, format};
    // These three become RGBA32 on upload, so a 4 x 4 RGB24 level grows from 48 to 64 bytes.
    case kTexFormatRGB24:
    case kTexFormatARGB32:
    case kTexFormatBGR24: return {pick(70, 71), kTexFormatRGBA32};
    case kTexFormatRGBA32: return {pick(70, 71), format};
    case kTexFormatARGBFloat: return {125, format};
    case kTexFormatRGB565: return {40, format};
    case kTexFormatR16: return {20, format};
    case kTexFormatBGRA32: return {pick(80, 81), format};
    case kTexFormatPVRTC_RGB2: return {pick(160, 161), format};
    case kTexFormatPVRTC_RGBA2: return {pick(164, 165), format};
    case kTexFormatPVRTC_RGB4: return {pick(162, 163), format};
    case kTexFormatPVRTC_RGBA4: return {pick(166, 167), format};
    case kTexFormatEAC_R: return {170, format};
    case kTexFormatEAC_R_SIGNED: return {172, format};
    case kTexFormatEAC_RG: return {174, format};
    case kTexFormatEAC_RG_SIGNED: return {176, format};
    case kTexFormatETC2_RGB: return {pick(180, 181), format};
    case kTexFormatETC2_RGBA1: return {pick(182, 183), format};
    case kTexFormatETC2_RGBA8: return {pick(178, 179), format};
    // Pixel format 0 makes NewMetalTexture return null, so the upload does nothing more.
    default: return {0, format};
    }
}

uint32_t MetalPixelFormatForRenderTexture(int format, bool sRGB)
{
    // Indexed by the render texture format. The zeros at 1, 3 and 10 mark formats for which no
    // texture is made.
    static const uint32_t kLinear[21] = {80, 0, 115, 0, 40, 42, 41, 70, 90, 92, 0,
                                         125, 105, 65, 55, 25, 10, 123, 103, 53, 80};
    if (format < 0 || format > 20)
        return 0;
    // Only formats 0, 7, 16 and 20 have an sRGB form here: 7 gives 71 instead of 70, while 2 gives
    // 115 either way.
    if (sRGB)
        switch (format)
        {
        case 0:
        case 20: return 81;
        case 7: return 71;
        case 16: return 11;
        default: break;
        }
    return kLinear[format];
}

uint32_t MetalDepthPixelFormat(int depthFormat)
{
    // Depth formats 1 and 2 share one depth pixel format; 2 also gets a stencil texture, through
    // MetalStencilPixelFormat.
    return depthFormat == 1 || depthFormat == 2 ? 252 : 0;
}

uint32_t MetalStencilPixelFormat(int depthFormat)
{
    return depthFormat == 2 ? 253 : 0;
}

TextureFormat TextureFormatForMetalPixelFormat(uint32_t pixelFormat)
{
    // Whatever is not 70 or 71 is reported as BGRA32, so a caller must first check that pixels are
    // 4 bytes, as MetalReadSurfaceRegion does.
    return pixelFormat == 70 || pixelFormat == 71 ? kTexFormatRGBA32 : kTexFormatBGRA32;
}

// ---- Samplers -------------------------------------------------------------------

bool MetalSamplerCache::KeyLess::operator()(const MetalSamplerKey& a, const MetalSamplerKey& b) const
{
    // The order has no meaning beyond being consistent. Every byte of the key counts, so keys that
    // differ in one byte get separate samplers.
    return std::memcmp(&a, &b, sizeof(MetalSamplerKey)) < 0;
}

void MetalSamplerCache::Clear()
{
    // Get hands out pointers without a retain, so those obtained earlier must not be used after
    // this.
    for (auto& entry : m_Samplers)
        if (entry.second != nullptr)
            entry.second->release();
    m_Samplers.clear();
}

MTLSamplerState* MetalSamplerCache::Get(const MetalSamplerKey& key)
{
    if (auto found = m_Samplers.find(key); found != m_Samplers.end())
        return found->second;
    // Nothing is cached on these early returns, so the same key can succeed once the device and
    // the classes are there.
    if (gResourceDevice == nullptr)
        return nullptr;
    MTLSamplerDescriptor* desc = NewMetalObject<MTLSamplerDescriptor>(kMetalSamplerDescriptor);
    if (desc == nullptr)
        return nullptr;
    // Filter 0 is nearest throughout, 1 is linear within a level with the nearest mip, and 2 is
    // linear within and between levels.
    const MTLSamplerMinMagFilter filter = key.filter == 0 ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
    desc->setMinFilter(filter);
    desc->setMagFilter(filter);
    desc->setMipFilter(key.filter == 2 ? MTLSamplerMipFilterLinear : MTLSamplerMipFilterNearest);
    // Wrap 0 repeats and other values clamp to the edge, on all three axes alike.
    const MTLSamplerAddressMode address = key.wrap == 0 ? MTLSamplerAddressModeRepeat : MTLSamplerAddressModeClampToEdge;
    desc->setSAddressMode(address);
    desc->setTAddressMode(address);
    desc->setRAddressMode(address);
    // An anisotropy of 0 leaves the descriptor's default. Larger values are cut to 16, the highest
    // Metal accepts, so a stored 255 asks for 16.
    if (key.anisotropy != 0)
        desc->setMaxAnisotropy(std::min<uint32_t>(key.anisotropy, 16));
    NSString* label = NSString::stringWithFormat("Sampler_flt%i_wrap%i", int(key.filter), int(key.wrap));
    desc->setLabel(label);
    label->release();
    MTLSamplerState* sampler = gResourceDevice->newSamplerStateWithDescriptor(desc);
    desc->release();
    // The cache keeps the creation reference, which Clear releases; callers only borrow the
    // sampler.
    m_Samplers.emplace(key, sampler);
    return sampler;
}

// ---- Texture manager -----------------------------------------------------------------

namespace MetalTextures
{
MetalTextureEntry* Find(int textureID)
{
    // The map holds entry addresses as integers, and callers take null to mean that the id has no
    // entry.
    return reinterpret_cast<MetalTextureEntry*>(TextureIdMap::Find(textureID));
}

MetalTextureEntry* NewEntry(MTLTexture* texture)
{
    MetalTextureEntry* entry = EntryPool().Take();
    // The entry holds a reference of its own, and the caller keeps the one it had.
    if (texture != nullptr)
        texture->retain();
    entry->texture = texture;
    return entry;
}

void FreeEntry(MetalTextureEntry* entry)
{
    if (entry == nullptr)
        return;
    // The texture must go first, because Give wipes the pointer to it.
    if (entry->texture != nullptr)
        entry->texture->release();
    EntryPool().Give(entry);
}

int LiveEntryCount()
{
    return EntryPool().Live();
}

bool BindToStage(MetalSamplerCache& samplers, int stage, int textureIndex, int samplerIndex, int textureID)
{
    MetalTextureEntry* entry = Find(textureID);
    if (entry == nullptr)
        return false;
    MTLRenderCommandEncoder* encoder = GetMetalPassState().encoder;
    // Without an encoder nothing is bound, so the id is not cached either.
    if (encoder == nullptr || textureIndex < 0 || textureIndex >= 16 || samplerIndex < 0 || samplerIndex >= 16)
        return false;
    // Filter, wrap and anisotropy belong to the texture's entry, so the sampler follows the
    // texture; equal settings share one sampler through the cache.
    MTLSamplerState* sampler = samplers.Get(entry->key);
    // Stage 2 is the fragment stage and stage 1 the vertex stage. Texture and sampler have
    // separate indices, so a sampler need not sit at its texture's index.
    if (stage == 2)
    {
        encoder->setFragmentTexture(entry->texture, uint32_t(textureIndex));
        encoder->setFragmentSamplerState(sampler, uint32_t(samplerIndex));
    }
    else if (stage == 1)
    {
        encoder->setVertexTexture(entry->texture, uint32_t(textureIndex));
        encoder->setVertexSamplerState(sampler, uint32_t(samplerIndex));
    }
    return true;
}

void SetSamplerParams(int textureID, int, int filter, int wrap, int anisotropy, bool hasMipMaps)
{
    MetalTextureEntry* entry = Find(textureID);
    if (entry == nullptr)
        return;
    // Only the key changes here. The matching sampler is looked up at the next BindToStage, so a
    // texture already bound keeps its old one until then.
    entry->key.filter = uint8_t(filter);
    entry->key.wrap = uint8_t(wrap);
    // Clamped to fit the byte: 300 would otherwise wrap to 44.
    entry->key.anisotropy = uint8_t(std::clamp(anisotropy, 0, 255));
    // Bit 1 tells whether there are mipmaps and the other bits are kept: flags 2 becomes 3 with
    // mipmaps and stays 2 without.
    entry->key.flags = uint8_t(hasMipMaps ? (entry->key.flags | 1) : (entry->key.flags & ~1));
}

void UploadLevel(const uint8_t* data, TextureFormat format, int width, int height, MTLTexture& texture,
                 TextureFormat uploadFormat, int level, int slice, int depthSlice)
{
    // Good for uncompressed data that needs no conversion; the two branches below replace it with
    // the converted row size or the size of a row of blocks.
    int rowBytes = ImageByteSizeForFormat(width, 1, format);
    // Declared at this level because bytes may point into it until replaceRegion has run.
    std::vector<uint8_t> scratch;
    const uint8_t* bytes = data;
    const MTLPixelFormat pixelFormat = texture.pixelFormat();
    if (uploadFormat != format)
    {
        scratch.resize(size_t(std::max(ImageByteSizeForFormat(width, height, uploadFormat), 0)));
        // A failed conversion leaves this level of the texture unwritten, while the caller goes on
        // to the next.
        if (!ConvertTextureImage(format, data, uploadFormat, width, height, scratch.data()))
            return;
        bytes = scratch.data();
        rowBytes = ImageByteSizeForFormat(width, 1, uploadFormat);
    }
    else if (MetalPixelFormatIsCompressed(pixelFormat))
    {
        // Stored levels count bits per pixel, so a level whose sides are not
        // whole blocks (6 x 6 ETC2: 18 bytes) is shorter than the blocks
        // Metal reads (32): it goes through a zero-padded copy, never read past.
        const int stored = ImageByteSizeForFormat(width, height, format);
        const uint64_t blocks = MetalPixelFormatImageBytes(pixelFormat, uint32_t(width), uint32_t(height));
        rowBytes = int(MetalPixelFormatRowBytes(pixelFormat, uint32_t(width)));
        if (uint64_t(stored) != blocks)
        {
            scratch.assign(size_t(blocks), 0);
            // Copies the smaller of the two sizes, so neither the source nor the scratch buffer is
            // overrun; the rest stays zero.
            std::memcpy(scratch.data(), data, std::min<size_t>(size_t(std::max(stored, 0)), scratch.size()));
            bytes = scratch.data();
        }
    }
    // Metal wants a row size of 0 for PVRTC, whose data is not laid out in rows of blocks. The
    // range test relies on the PVRTC values being contiguous in TextureFormat.
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    texture.replaceRegion(MTLRegion{{0, 0, uint32_t(depthSlice)}, {uint32_t(width), uint32_t(height), 1}},
                          uint32_t(level), uint32_t(slice), bytes, pvrtc ? 0u : uint32_t(rowBytes));
}

void Upload2D(int textureID, const uint8_t* data, int width, int height, TextureFormat format, int mipCount,
              bool sRGB)
{
    if (width <= 0 || height <= 0 || data == nullptr)
        return;
    const MetalTextureFormat formats = MetalPixelFormatForTexture(format, sRGB);
    // Levels past the chain's end would be refused by the texture.
    mipCount = std::clamp(mipCount, 1, MipChainLength(width, height, 1));
    // The texture gets the clamped mip count, so a later upload with the same excess count finds a
    // match and reuses it.
    MTLTexture* texture = TextureForUpload(textureID, MTLTextureType2D, width, height, formats.pixelFormat, mipCount,
                                           TrackedBytes(width, height, format, mipCount));
    if (texture == nullptr)
        return;
    int w = width, h = height;
    for (int level = 0; level < mipCount; ++level)
    {
        UploadLevel(data, format, w, h, *texture, formats.uploadFormat, level, 0, 0);
        // Levels lie back to back in the source format, so the step uses format and not
        // uploadFormat, even when the level was converted. An 8 x 4 RGBA32 chain steps by 128, 32,
        // 8 and 4 bytes.
        data += ImageByteSizeForFormat(w, h, format);
        // Sides halve separately and stop at 1, so 8 x 4 goes on to 4 x 2, 2 x 1 and 1 x 1.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

void UploadRegion(int textureID, const uint8_t* data, int x, int y, int width, int height, TextureFormat format,
                  bool sRGB)
{
    // The texture must already exist: unlike the full uploads, this never creates or replaces one.
    MetalTextureEntry* entry = Find(textureID);
    if (entry == nullptr || entry->texture == nullptr || data == nullptr || width <= 0 || height <= 0 || x < 0 ||
        y < 0)
        return;
    // Regions are replaced in uncompressed pixels only: PVRTC moves whole
    // levels, and a region's bytes could not be counted in blocks.
    if (IsCompressedTextureFormat(format) || MetalPixelFormatIsCompressed(entry->texture->pixelFormat()))
        return;
    // A region past the texture (sizes come from scripts and files) is
    // refused whole, as Metal would refuse it.
    if (int64_t(x) + width > int64_t(entry->texture->width()) || int64_t(y) + height > int64_t(entry->texture->height()))
        return;
    const MetalTextureFormat formats = MetalPixelFormatForTexture(format, sRGB);
    std::vector<uint8_t> scratch;
    const uint8_t* bytes = data;
    // The same conversion as in the full uploads, sized for the region alone: source rows must be
    // packed to the region's width, not the texture's.
    if (formats.uploadFormat != format)
    {
        scratch.resize(size_t(std::max(ImageByteSizeForFormat(width, height, formats.uploadFormat), 0)));
        if (!ConvertTextureImage(format, data, formats.uploadFormat, width, height, scratch.data()))
            return;
        bytes = scratch.data();
    }
    // Writes mip level 0 only; the smaller levels keep their old contents.
    entry->texture->replaceRegion(MTLRegionMake2D(uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)), 0,
                                  bytes, uint32_t(TextureRowBytes(width, formats.uploadFormat)));
}

void UploadCube(int textureID, const uint8_t* data, int faceStride, int size, TextureFormat format, int mipCount,
                bool sRGB)
{
    if (size <= 0 || data == nullptr)
        return;
    const MetalTextureFormat formats = MetalPixelFormatForTexture(format, sRGB);
    mipCount = std::clamp(mipCount, 1, MipChainLength(size, size, 1));
    // A cube has six faces of equal size, hence the factor 6 in the tracked bytes.
    MTLTexture* texture = TextureForUpload(textureID, MTLTextureTypeCube, size, size, formats.pixelFormat, mipCount,
                                           TrackedBytes(size, size, format, mipCount) * 6);
    if (texture == nullptr)
        return;
    for (int face = 0; face < 6; ++face)
    {
        // Faces start faceStride bytes apart, each followed by its own mip levels. With 84 bytes
        // for a full 4 x 4 RGBA32 chain, face 2 starts at byte 168. A negative stride counts as 0.
        const uint8_t* faceData = data + size_t(face) * size_t(std::max(faceStride, 0));
        int s = size;
        for (int level = 0; level < mipCount; ++level)
        {
            // The face number is the slice of the cube texture, in the order the faces come in the
            // data.
            UploadLevel(faceData, format, s, s, *texture, formats.uploadFormat, level, face, 0);
            faceData += ImageByteSizeForFormat(s, s, format);
            s = std::max(s / 2, 1);
        }
    }
}

void Upload3D(int textureID, const uint8_t* data, int width, int height, int depth, TextureFormat format,
              int mipCount)
{
    if (width <= 0 || height <= 0 || depth <= 0 || data == nullptr)
        return;
    // Metal makes 3D textures of uncompressed formats up to 2048 a side.
    const MetalTextureFormat formats = MetalPixelFormatForTexture(format, false);
    if (width > 2048 || height > 2048 || depth > 2048 ||
        MetalPixelFormatIsCompressed(MTLPixelFormat(formats.pixelFormat)))
        return;
    mipCount = std::clamp(mipCount, 1, MipChainLength(width, height, depth));
    // Depth is part of the match in TextureForUpload, so a change in the number of slices alone
    // also replaces the texture.
    MTLTexture* texture =
        TextureForUpload(textureID, MTLTextureType3D, width, height, formats.pixelFormat, mipCount,
                         TrackedBytes(width, height, format, mipCount) * size_t(depth), depth);
    if (texture == nullptr)
        return;
    int w = width, h = height, d = depth;
    for (int level = 0; level < mipCount; ++level)
    {
        // A level's slices come one after another, then the next level with half as many. A 4 x 4
        // x 4 volume has 4 + 2 + 1 = 7 images over its three levels.
        for (int z = 0; z < d; ++z)
        {
            UploadLevel(data, format, w, h, *texture, formats.uploadFormat, level, 0, z);
            data += ImageByteSizeForFormat(w, h, format);
        }
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        d = std::max(d / 2, 1);
    }
}

int64_t ChainBytes(int width, int height, int depth, TextureFormat format, int mipCount)
{
    int64_t bytes = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        // Widened before the multiplication, so a large volume does not overflow an int. A 4 x 4 x
        // 4 RGBA32 chain adds 256 + 32 + 4 = 292.
        bytes += int64_t(ImageByteSizeForFormat(width, height, format)) * depth;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
    // With a mip count of 0 or less the loop does not run and the result is 0. The count is used
    // as given, without a clamp to the chain's length.
    return bytes;
}

int LevelsWithin(int width, int height, int depth, TextureFormat format, int mipCount, int64_t available)
{
    // The uploads keep no level past the chain's end; a count from a file
    // near 2^31 of levels with no bytes (unassigned formats) must not be walked.
    mipCount = std::min(mipCount, MipChainLength(width, height, depth));
    int levels = 0;
    int64_t used = 0;
    for (; levels < mipCount; ++levels)
    {
        used += int64_t(ImageByteSizeForFormat(width, height, format)) * depth;
        // A level counts only if it fits whole. For a 4 x 4 RGBA32 chain with 80 bytes available,
        // 64 and 64 + 16 = 80 pass, the last 4 bytes would make 84, and the result is 2.
        if (used > available)
            break;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
    return levels;
}

void Free(int textureID)
{
    MetalTextureEntry* entry = Find(textureID);
    if (entry == nullptr)
        return;
    // Untracked while the entry still holds its reference, then released, and last the id is
    // unmapped.
    UntrackTexture(entry->texture);
    FreeEntry(entry);
    TextureIdMap::Remove(textureID);
}

void ForgetTextureID(int textureID)
{
    // FreeEntry accepts null, so an id that is already gone is harmless. Nothing is untracked
    // here, as textures set through BindNativeTexture are not registered with the tracker.
    FreeEntry(Find(textureID));
    TextureIdMap::Remove(textureID);
}

MTLTexture* NativeTexture(int textureID)
{
    MetalTextureEntry* entry = Find(textureID);
    // Borrowed from the entry: a caller that keeps it past the next change of this id must retain
    // it.
    return entry != nullptr ? entry->texture : nullptr;
}

void BindNativeTexture(int textureID, MTLTexture* texture, int flag)
{
    if (MetalTextureEntry* entry = Find(textureID))
    {
        // Retained before the old texture is released, so binding the texture already held cannot
        // free it.
        if (texture != nullptr)
            texture->retain();
        if (entry->texture != nullptr)
            entry->texture->release();
        // Only the texture changes, so the filter and wrap settings stored for the id survive a
        // swap.
        entry->texture = texture;
        return;
    }
    MetalTextureEntry* entry = NewEntry(texture);
    // The flag matters only when the entry is new; an existing entry returned above with its key
    // untouched.
    if (flag == 1)
        entry->key.flags = 2;
    TextureIdMap::Update(textureID, reinterpret_cast<intptr_t>(entry));
}
} // namespace MetalTextures

// ---- Render surfaces ---------------------------------------------------------------

RenderSurfaceMetal* MetalNewTexturelessSurface(bool colour, const MetalSurfaceDesc& desc)
{
    return MetalInitSurface(nullptr, colour, 0, RenderSurfaceMetal::kFlagNoTexture, desc);
}

RenderSurfaceMetal* MetalInitSurface(RenderSurfaceMetal* surface, bool colour, int textureID, uint32_t flags,
                                     const MetalSurfaceDesc& desc)
{
    // Given a record, the function refills it in place, so its address stays valid for those who
    // hold it.
    if (surface == nullptr)
        surface = new RenderSurfaceMetal();
    // The textures are carried over the reset with their references. A caller that reuses a record
    // must replace or release them itself, as the wrap functions do through HoldTexture.
    MTLTexture* texture = surface->texture;
    MTLTexture* second = surface->secondTexture;
    *surface = RenderSurfaceMetal{};
    surface->texture = texture;
    surface->secondTexture = second;
    surface->colorSurface = colour ? 1 : 0;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->backBuffer = desc.backBuffer != 0 ? 1 : 0;
    if (flags & RenderSurfaceMetal::kFlagNoTexture)
    {
        surface->sampleCount = 1;
        // The other flags are dropped, and the texture id and sample count keep their defaults.
        surface->flags = RenderSurfaceMetal::kFlagNoTexture;
        return surface;
    }
    surface->flags = flags;
    // Kept within 1 to 4: a request for 0 gives 1 and a request for 8 gives 4.
    surface->sampleCount = desc.samples < 1 ? 1 : std::min(desc.samples, 4);
    // Copied into the base record as well, where the engine reads it.
    surface->samples = surface->sampleCount;
    surface->textureID = textureID;
    return surface;
}

void MetalFreeSurfaceRecord(RenderSurfaceMetal* surface)
{
    delete surface;
}

int MetalRegisterSurfaceTexture(RenderSurfaceMetal* surface, MTLTexture* texture)
{
    int id = surface != nullptr ? surface->textureID : 0;
    // With no surface to take an id from, a new one comes from the current device, and a null
    // texture is refused before an id is spent on it.
    if (surface == nullptr)
    {
        if (texture == nullptr || !HasCurrentGfxDevice())
            return 0;
        id = CurrentGfxDevice().MakeTextureID();
    }
    // A surface whose id is 0 has no entry to update, and 0 is returned.
    if (id != 0)
        MetalTextures::BindNativeTexture(id, texture, 0);
    return id;
}

MTLTextureDescriptor* MetalCreateSurfaceTexture(RenderSurfaceMetal& surface, int dimension, uint32_t pixelFormat)
{
    MTLTextureDescriptor* desc = NewMetalObject<MTLTextureDescriptor>(kMetalTextureDescriptor);
    if (desc == nullptr)
        return nullptr;
    // Dimension 4 is a cube and takes precedence over the sample count; other surfaces are 2D,
    // multisampled from 2 samples up.
    const uint32_t type = dimension == 4 ? MTLTextureTypeCube
                          : surface.sampleCount < 2 ? MTLTextureType2D
                                                    : MTLTextureType2DMultisample;
    desc->setTextureType(MTLTextureType(type));
    desc->setWidth(uint32_t(std::max(surface.width, 0)));
    desc->setHeight(uint32_t(std::max(surface.height, 0)));
    desc->setPixelFormat(MTLPixelFormat(pixelFormat));
    // The full chain is reserved when mipmaps are asked for, so that there are levels for
    // MetalEndPass to fill.
    desc->setMipmapLevelCount((surface.flags & RenderSurfaceMetal::kFlagMipmaps)
                                  ? uint32_t(MipChainLength(surface.width, surface.height, 1))
                                  : 1u);
    desc->setSampleCount(uint32_t(std::min(surface.sampleCount, 4)));
    if (surface.texture != nullptr)
        surface.texture->release();
    // A depth surface of depth format 0 asks for no format: it holds no texture.
    surface.texture = gResourceDevice != nullptr && pixelFormat != 0 ? gResourceDevice->newTextureWithDescriptor(desc)
                                                                     : nullptr;
    // The id's entry takes its own reference here, so the surface and the entry each release one
    // later.
    if (surface.textureID != 0 && surface.texture != nullptr)
        MetalTextures::BindNativeTexture(surface.textureID, surface.texture, 0);
    // The descriptor goes to the caller, who adjusts it for the second texture and must release
    // it. Null means no descriptor could be made, and the surface was left unchanged.
    return desc;
}

RenderSurfaceMetal* MetalMakeColorSurface(int renderTextureFormat, int textureID, int dimension, uint32_t flags,
                                          const MetalSurfaceDesc& desc)
{
    const uint32_t pixelFormat =
        MetalPixelFormatForRenderTexture(renderTextureFormat, (flags & RenderSurfaceMetal::kFlagSRGB) != 0);
    RenderSurfaceMetal* surface = MetalInitSurface(nullptr, true, textureID, flags, desc);
    if (surface->flags & RenderSurfaceMetal::kFlagNoTexture)
        return surface;
    MTLTextureDescriptor* used = MetalCreateSurfaceTexture(*surface, dimension, pixelFormat);
    surface->secondTexture = nullptr;
    // The same descriptor serves for the resolve texture, so size and pixel format match the
    // multisampled one by construction; only sample count and type are changed.
    if (used != nullptr && surface->sampleCount > 1 && gResourceDevice != nullptr)
    {
        used->setSampleCount(1);
        used->setTextureType(MTLTextureType2D);
        surface->secondTexture = gResourceDevice->newTextureWithDescriptor(used);
    }
    if (used != nullptr)
        used->release();
    return surface;
}

RenderSurfaceMetal* MetalMakeDepthSurface(int depthFormat, int textureID, int dimension, uint32_t flags,
                                          const MetalSurfaceDesc& desc)
{
    RenderSurfaceMetal* surface = MetalInitSurface(nullptr, false, textureID, flags, desc);
    if (surface->flags & RenderSurfaceMetal::kFlagNoTexture)
        return surface;
    MTLTextureDescriptor* used = MetalCreateSurfaceTexture(*surface, dimension, MetalDepthPixelFormat(depthFormat));
    surface->secondTexture = nullptr;
    if (used != nullptr && MetalStencilPixelFormat(depthFormat) != 0 && gResourceDevice != nullptr)
    {
        // Only the pixel format changes, so the stencil texture has the depth texture's size, type
        // and sample count, as attachments of one pass must.
        used->setPixelFormat(MTLPixelFormat(MetalStencilPixelFormat(depthFormat)));
        surface->secondTexture = gResourceDevice->newTextureWithDescriptor(used);
    }
    if (used != nullptr)
        used->release();
    return surface;
}

void MetalDestroySurface(RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return;
    if (surface->textureID != 0)
    {
        if (HasCurrentGfxDevice())
            RenderThreadGfxDeviceUnchecked().FreeDeviceTexture(surface->textureID);
        // Run with or without a device. If the entry is already gone, it finds nothing to free.
        MetalTextures::ForgetTextureID(surface->textureID);
    }
    // These are the surface's own references, apart from the one the id's entry held, so both sets
    // have to be released.
    if (surface->texture != nullptr)
        surface->texture->release();
    if (surface->secondTexture != nullptr)
        surface->secondTexture->release();
    delete surface;
}

bool MetalSurfaceHasNoTexture(const RenderSurfaceMetal& surface)
{
    return (surface.flags & RenderSurfaceMetal::kFlagNoTexture) != 0;
}

PixelBufferView MetalReadSurfaceRegion(const RenderSurfaceMetal& surface, int x, int y, int width, int height,
                                       int* clippedX, int* clippedY)
{
    MetalPassState& pass = GetMetalPassState();
    // Clears the hints of the bound targets, so the pass reopened after the read loads what was
    // drawn before it and does not discard it.
    for (RenderSurfaceMetal* target : {pass.targets.colors[0], pass.targets.depth})
        if (target != nullptr)
        {
            target->loadState = 0;
            target->storeNotNeeded = 0;
        }
    // The draws to be read may still be in an open encoder. It has to end before the buffer can be
    // committed, and the wait makes sure the GPU has written the pixels before getBytes copies
    // them.
    MetalEndEncoderKeepTargets();
    if (MTLCommandBuffer* buffer = MetalTakeCommandBuffer())
    {
        buffer->commit();
        buffer->waitUntilCompleted();
        buffer->release();
    }
    PixelBufferView view;
    // Multisampled pixels cannot be copied out directly, so the resolve texture is read where
    // there is one.
    MTLTexture* texture = surface.secondTexture != nullptr ? surface.secondTexture : surface.texture;
    // Clipped to the surface, as the OpenGL ES devices' reads are: a region
    // past it (scripts' ReadPixels) must not read outside the texture.
    const int right = int(std::min<int64_t>(int64_t(x) + width, surface.width));
    const int top = int(std::min<int64_t>(int64_t(y) + height, surface.height));
    const int left = std::max(x, 0), bottom = std::max(y, 0);
    // Written even when nothing is read below, so the caller learns the clipped origin in both
    // cases.
    if (clippedX != nullptr)
        *clippedX = left;
    if (clippedY != nullptr)
        *clippedY = bottom;
    // Read-backs come as 4-byte pixels: a half, float or 16-bit target read
    // with those rows would be read short of its own, so it reads nothing.
    if (texture == nullptr || right <= left || top <= bottom || uint32_t(right) > texture->width() ||
        uint32_t(top) > texture->height() || MetalPixelFormatBytes(texture->pixelFormat()) != 4)
        return view;
    const int w = right - left, h = top - bottom;
    const TextureFormat format = TextureFormatForMetalPixelFormat(texture->pixelFormat());
    const int rowBytes = TextureRowBytes(w, format);
    uint8_t* bytes = new uint8_t[size_t(rowBytes) * size_t(h)];
    // The request counts rows from the bottom and Metal from the top. On a surface 100 high, 20
    // rows from bottom 10 start at row 100 - 10 - 20 = 70.
    texture->getBytes(bytes, uint32_t(rowBytes),
                      MTLRegionMake2D(uint32_t(left), uint32_t(surface.height - bottom - h), uint32_t(w), uint32_t(h)),
                      0);
    PixelBufferView::Set(view, w, h, rowBytes, format, bytes);
    return view;
}

// ---- The shell's surface handles ------------------------------------------------------

namespace
{
// The device's back-buffer records are copies of the shell's surfaces and do
// not retain their textures: a texture a shell surface lets go of must leave
// them too, or a read before the next frame names new surfaces reads freed memory.
void ForgetBackBufferTexture(MTLTexture* texture)
{
    MetalPassState& pass = GetMetalPassState();
    for (RenderSurfaceMetal* record : {&pass.backBufferColor, &pass.backBufferDepth})
        for (MTLTexture** held : {&record->texture, &record->secondTexture})
            if (*held == texture)
                *held = nullptr;
}

void HoldTexture(MTLTexture*& slot, MTLTexture* texture)
{
    // Retained first, so passing the texture already in the slot leaves its count as it was and
    // cannot free it.
    if (texture != nullptr)
        texture->retain();
    if (slot != nullptr)
    {
        // The back-buffer records are cleared before the release, while the address still belongs
        // to this texture. If the same texture comes back, they may keep it.
        if (slot != texture)
            ForgetBackBufferTexture(slot);
        slot->release();
    }
    slot = texture;
}

RenderSurfaceMetal* WrapTextures(RenderSurfaceMetal* previous, bool colour, MTLTexture* first, MTLTexture* second,
                                 const MetalSurfaceDesc& desc)
{
    MetalSurfaceDesc wrapped = desc;
    // The texture's own sample count replaces the one in the description, so the pass code's
    // choice between store and resolve fits the real texture.
    if (first != nullptr)
        wrapped.samples = int(first->sampleCount());
    RenderSurfaceMetal* surface = MetalInitSurface(previous, colour, 0, colour ? RenderSurfaceMetal::kFlagColor : 0,
                                                   wrapped);
    // MetalInitSurface kept the old textures in the record, so these calls see them and release
    // them. A null argument just empties the slot.
    HoldTexture(surface->texture, first);
    HoldTexture(surface->secondTexture, second);
    return surface;
}
} // namespace

RenderSurfaceMetal* MetalWrapColorSurface(RenderSurfaceMetal* previous, MTLTexture* texture, MTLTexture* resolve,
                                          const MetalSurfaceDesc& desc)
{
    return WrapTextures(previous, true, texture, resolve, desc);
}

RenderSurfaceMetal* MetalWrapDepthSurface(RenderSurfaceMetal* previous, MTLTexture* depth, MTLTexture* stencil,
                                          const MetalSurfaceDesc& desc)
{
    return WrapTextures(previous, false, depth, stencil, desc);
}

RenderSurfaceMetal* MetalWrapEmptySurface(RenderSurfaceMetal* previous, bool colour, const MetalSurfaceDesc& desc)
{
    if (previous != nullptr)
    {
        // Emptied before the reset below, which would otherwise carry the old textures over into a
        // surface marked as having none.
        HoldTexture(previous->texture, nullptr);
        HoldTexture(previous->secondTexture, nullptr);
    }
    return MetalInitSurface(previous, colour, 0, RenderSurfaceMetal::kFlagNoTexture, desc);
}

void MetalDestroyWrappedSurface(RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return;
    // Goes through HoldTexture and not a plain release, so that the back-buffer records lose these
    // textures too.
    HoldTexture(surface->texture, nullptr);
    HoldTexture(surface->secondTexture, nullptr);
    MetalFreeSurfaceRecord(surface);
}
