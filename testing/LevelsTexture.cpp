// Test support: the plain-levels texture for atlas packing.
#include "testing/LevelsTexture.h"

#include "runtime/gfx/ImageOperations.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelBuffer.h"
#include "runtime/gfx/S3TCDecoder.h"

#include <algorithm>

LevelsTexture::LevelsTexture(std::string name, int width, int height, TextureFormat format, bool mipMaps)
    : m_Name(std::move(name))
{
    Allocate(width, height, format, mipMaps);
}

// Gives every level fresh zeroed storage, discarding the old pixels. The offset of the level one
// past the last is the size of all levels together.
void LevelsTexture::Allocate(int width, int height, TextureFormat format, bool mipMaps)
{
    m_Width = width, m_Height = height, m_Format = format, m_MipMaps = mipMaps;
    m_MipCount = mipMaps ? MipChainLength(width, height, 1) : 1;
    m_Data.assign((size_t)MipLevelByteOffset(width, height, format, m_MipCount), 0);
}

// Clamped to 1 because the shorter side runs out first: an 8 x 2 texture has a level 2 of 2 x 1,
// not 2 x 0.
int LevelsTexture::LevelWidth(int level) const { return std::max(m_Width >> level, 1); }
int LevelsTexture::LevelHeight(int level) const { return std::max(m_Height >> level, 1); }

uint8_t* LevelsTexture::LevelData(int level)
{
    return m_Data.data() + MipLevelByteOffset(m_Width, m_Height, m_Format, level);
}

// The view points into m_Data, so it is valid only until Allocate or DropData. Compressed formats
// are refused because their pixels lie in blocks and cannot be addressed one by one.
bool LevelsTexture::GetPixelViewForWrite(PixelBufferView& view, int imageIndex, int mipLevel)
{
    if (imageIndex != 0 || mipLevel < 0 || mipLevel >= m_MipCount || m_Data.empty() ||
        IsCompressedTextureFormat(m_Format))
        return false;
    PixelBufferView::Set(view, LevelWidth(mipLevel), LevelHeight(mipLevel),
                         TextureRowBytes(LevelWidth(mipLevel), m_Format), m_Format, LevelData(mipLevel));
    return view.data != nullptr;
}

bool LevelsTexture::CopyImageOut(const PixelBufferView& destination, int imageIndex)
{
    // Counted before the checks, so refused calls show up as well.
    ++copyOutCalls;
    if (m_Data.empty() || imageIndex != 0)
        return false;
    // Both kinds of source first become a full-size RGBA32 image, leaving one final blit to fit
    // the destination's size and format.
    PixelBuffer decoded(m_Width, m_Height, kTexFormatRGBA32);
    if (IsDXTTextureFormat(m_Format))
        DecompressDXTImageToRGBA32(m_Format, m_Width, m_Height, m_Data.data(), m_Width, m_Height, decoded.GetData());
    else
    {
        PixelBufferView level;
        GetPixelViewForWrite(level, 0, 0);
        PixelBufferView::BlitInto(decoded.View(), level, 0);
    }
    PixelBufferView::BlitInto(destination, decoded.View(),
                              destination.width == m_Width && destination.height == m_Height ? 0 : 2);
    return true;
}

bool LevelsTexture::ResetFormatAndSize(int width, int height, TextureFormat format, int flags, int, intptr_t)
{
    // Refuses before anything is changed: on false the old pixels, size and resetFlags remain. A
    // side of exactly 10000 is still accepted.
    if (width > 10000 || height > 10000)
        return false;
    resetFlags = flags;
    Allocate(width, height, format, (flags & kAtlasResetMipMaps) != 0);
    return true;
}

void LevelsTexture::RegenerateMipLevels()
{
    // Counts each request, even when a single level or dropped data leaves nothing to rebuild.
    ++regenerateCalls;
    if (m_MipCount > 1 && !m_Data.empty())
        BuildMipChain(m_Data.data(), m_Width, m_Height, 1, m_Format);
}

void LevelsTexture::AwakeAfterLoad(int) { ++awakeCalls; }
