// SparseTexture: creation on the device and tile uploads.
#include "runtime/gfx/SparseTexture.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/QualitySettings.h"

#include <algorithm>

namespace
{
const int kMaxSparseSide = 16384;
const char kNotEnoughTileData[] = "Not enough data passed for sparse texture tile upload";

// Rounds up so that a partly filled last tile counts: 1000 pixels in tiles of 256 give (1000 +
// 255) / 256 = 4. A tile size of 0 or less gives 0 tiles, which makes CheckTile refuse every
// index.
int TileCount(int size, int tile) { return tile > 0 ? (size + tile - 1) / tile : 0; }
} // namespace

SparseTexture::SparseTexture(MemoryLabel label, int creationMode)
    : Texture(label, creationMode), m_Width(0), m_Height(0), m_MipCount(1), m_TileWidth(1), m_TileHeight(1),
      m_Format(kTexFormatARGB32), m_Created(false)
{
}

SparseTexture::~SparseTexture() { FreeDeviceCopy(); }

bool SparseTexture::ReleaseMainThreadResources()
{
    FreeDeviceCopy();
    return Texture::ReleaseMainThreadResources();
}

// May run more than once, from ReleaseMainThreadResources, DropDeviceCopy and the destructor:
// m_Created lets only the first call after a Create reach the device. The flag is cleared even
// without a device, and from then on CheckTile refuses uploads.
void SparseTexture::FreeDeviceCopy()
{
    if (!m_Created)
        return;
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().FreeDeviceTexture(m_TextureID);
    m_Created = false;
}

bool SparseTexture::Create(int width, int height, TextureFormat format, int mipCount, bool linear)
{
    // Has to come before the capability test below, which uses the format as an array index.
    if (!IsValidTextureFormat(format))
    {
        LogString(kLogModeError, "Invalid texture format for SparseTexture", GetInstanceID());
        return false;
    }
    const GfxCaps& caps = GetGfxCaps();
    if (!caps.hasSparseTextures)
    {
        LogString(kLogModeError, "Sparse textures are not supported", GetInstanceID());
        return false;
    }
    if (width < 1 || width > kMaxSparseSide || height < 1 || height > kMaxSparseSide)
    {
        LogString(kLogModeError, "SparseTexture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!caps.supportsTextureFormat[format])
    {
        LogString(kLogModeError, "SparseTexture format is not supported on this platform", GetInstanceID());
        return false;
    }
    const int fullChain = MipChainLength(width, height, 1);
    // -1 asks for the full chain; 0 and other negative counts become 1, and a count that is too
    // large becomes the full chain.
    m_MipCount = mipCount == -1 ? fullChain : std::clamp(mipCount, 1, fullChain);
    m_ColorSpace = linear ? 0 : 1;
    m_Format = (uint32_t)format;
    m_Width = width;
    m_Height = height;
    m_Created = true;
    if (HasCurrentGfxDevice())
    {
        // The texture's own colour space reaches the device only while the active one is linear
        // (1); otherwise the device is given 0, whatever m_ColorSpace holds.
        const int colorSpace = ActiveColorSpaceOrNone() == 1 ? m_ColorSpace : 0;
        const SparseTextureTileSize tile =
            CurrentGfxDevice().MakeSparseTexture(m_TextureID, width, height, format, m_MipCount, colorSpace);
        // The device decides the tile size. CheckTile and TileSize both work from these two
        // values, so they have to be stored before the first upload.
        m_TileWidth = tile.width;
        m_TileHeight = tile.height;
    }
    TextureIDMap::InsertUnique(m_TextureID, this);
    PushSamplingSettings();
    return true;
}

bool SparseTexture::CheckTile(int tileX, int tileY, int mipLevel) const
{
    // Without device support the tile is refused silently; the refusals below are logged, and only
    // the first one that applies.
    if (!GetGfxCaps().hasSparseTextures)
        return false;
    const char* refusal = nullptr;
    if (!m_Created)
        refusal = "Uploading sparse texture tile before the texture is initialized!";
    else if (mipLevel < 0 || mipLevel >= m_MipCount)
        refusal = "Invalid mip level for sparse texture tile upload";
    else if (tileX < 0 || tileX >= TileCount(m_Width, m_TileWidth))
        refusal = "Invalid tile X index for sparse texture tile upload";
    else if (tileY < 0 || tileY >= TileCount(m_Height, m_TileHeight))
        refusal = "Invalid tile Y index for sparse texture tile upload";
    if (refusal == nullptr)
        return true;
    LogString(kLogModeError, refusal, GetInstanceID());
    return false;
}

// A level smaller than a tile shrinks the tile to the level: with a width of 1024 and tiles of
// 256, level 0 gives 256 and level 3 gives 128. The tile index plays no part. The level must have
// passed CheckTile, because it is used as a shift count.
void SparseTexture::TileSize(int mipLevel, int& width, int& height) const
{
    width = std::min(std::max(1, m_Width >> mipLevel), (int)m_TileWidth);
    height = std::min(std::max(1, m_Height >> mipLevel), (int)m_TileHeight);
}

void SparseTexture::UploadTile(int tileX, int tileY, int mipLevel, const uint8_t* bytes, int length)
{
    if (!CheckTile(tileX, tileY, mipLevel))
        return;
    int w = 0, h = 0;
    TileSize(mipLevel, w, h);
    const int byteSize = ImageByteSizeForFormat(w, h, GetFormat());
    // The length is checked only when there are bytes, so that an unload with null and length 0
    // gets through.
    if (bytes != nullptr && length < byteSize)
    {
        LogString(kLogModeError, kNotEnoughTileData, GetInstanceID());
        return;
    }
    // The last argument is the bytes per pixel row. The height cannot be 0 here: CheckTile has
    // refused tile heights below 1, and TileSize keeps the level's height at 1 or more.
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().UploadSparseTextureTile(m_TextureID, tileX, tileY, mipLevel, bytes, length, byteSize / h);
}

void SparseTexture::UpdateTile(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, int count)
{
    if (!CheckTile(tileX, tileY, mipLevel))
        return;
    if (IsCompressedTextureFormat(GetFormat()))
    {
        LogString(kLogModeError, "Can't upload color data into a compressed sparse texture", GetInstanceID());
        return;
    }
    if (colors == nullptr)
    {
        UploadTile(tileX, tileY, mipLevel, nullptr, 0);
        return;
    }
    int w = 0, h = 0;
    TileSize(mipLevel, w, h);
    // The count is in pixels, not bytes: a 256 x 256 tile needs at least 65536 colours. Extra
    // colours are accepted.
    if (count < w * h)
    {
        LogString(kLogModeError, kNotEnoughTileData, GetInstanceID());
        return;
    }
    // The colours already have this format's layout, 4 bytes per pixel, so they go up without a
    // conversion or a scratch buffer.
    if (GetFormat() == kTexFormatRGBA32)
    {
        UploadTile(tileX, tileY, mipLevel, reinterpret_cast<const uint8_t*>(colors), count * 4);
        return;
    }
    const int rowBytes = TextureRowBytes(w, GetFormat());
    const int size = rowBytes * h;
    uint8_t* scratch = (uint8_t*)QORTA_MALLOC_ALIGNED(kMemTempAlloc, (size_t)size, 16);
    if (scratch == nullptr)
        return;
    // Both views describe the same w x h pixels; only row length and format differ, and the blit
    // converts from one to the other.
    PixelBufferView source, destination;
    PixelBufferView::Set(source, w, h, w * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    PixelBufferView::Set(destination, w, h, rowBytes, GetFormat(), scratch);
    PixelBufferView::BlitInto(destination, source, 0);
    UploadTile(tileX, tileY, mipLevel, scratch, size);
    // The scratch block is gone once this returns, so the device's upload call must not keep the
    // pointer.
    QORTA_FREE(kMemTempAlloc, scratch);
}

// The factory that RegisterClass hands to the class registry, through which a SparseTexture can be
// made from its class ID alone.
Object* SparseTexture::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<SparseTexture>(label, creationMode);
}

void SparseTexture::RegisterClass()
{
    RegisterClassWithBase(kClassSparseTexture, kClassTexture, Texture::RegisterClass, "SparseTexture",
                          sizeof(SparseTexture), Produce, false);
}

void RegisterClass_SparseTexture()
{
    RegisterClassCallbacks(kClassSparseTexture, SparseTexture::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)
