// Texture3D: creation, pixel access, mip levels, upload, and the checks on
// the image block read from stored data.
#include "runtime/gfx/Texture3D.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/PowerOfTwo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ImageOperations.h"
#include "runtime/gfx/ImagePixelAccess.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// Keeps a volume's pixels in one CPU block and sends that whole block to the graphics device. An
// image arrives through Create, which allocates a filled block, or through AdoptStoredImage, which
// takes over a loaded one and checks its length against the shape. Pixel access finds a mip level
// by using Texture3DDataSize as an offset into the block, so shape, format, mip flag and block
// must change together. SetPixels changes only the CPU block; the device sees the change after
// Apply or another UploadToDevice. m_Uploaded records whether a device copy exists to be freed.
const int kMaxVolumeSide = 1024;
const uint8_t kFreshImageByte = 0xCD;


// Halves the side once per level and stops at 1: side 4 gives 4, 2, 1, 1. The shift is capped at
// 31 because shifting a 32-bit int by 32 or more is undefined.
int LevelSide(int side, int level) { return std::max(1, side >> std::min(level, 31)); }

// Sizes that a volume of stored data may hold: sides 1..1024, formats 1-9.
bool IsVolumeShape(int width, int height, int depth, TextureFormat format)
{
    // Formats up to R16 are uncompressed with a whole number of bytes per pixel, so a shape that
    // passes has a non-zero size in Texture3DDataSize.
    return width >= 1 && width <= kMaxVolumeSide && height >= 1 && height <= kMaxVolumeSide && depth >= 1 &&
           depth <= kMaxVolumeSide && format >= kTexFormatAlpha8 && format <= kTexFormatR16 &&
           IsValidTextureFormat(format);
}
} // namespace

// Sums the levels from the largest down, so the same sum serves as block size and as level offset.
// For 4x4x4 RGBA32, three levels take 256 + 32 + 4 = 292 bytes, and level 2 starts at 256 + 32 =
// 288. With mipCount 0 the loop does not run and level 0 starts at 0.
int Texture3DDataSize(int mipCount, int width, int height, int depth, TextureFormat format)
{
    if (!IsValidTextureFormat(format) || IsCompressedTextureFormat(format) || width < 0 || height < 0 || depth < 0)
        return 0;
    const int64_t bytesPerPixel = BytesPerPixelForFormat(format);
    int64_t total = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        total += bytesPerPixel * LevelSide(width, level) * LevelSide(height, level) * LevelSide(depth, level);
        // The sum is 64-bit and tested after each level, so it is caught before the cast to int
        // could wrap. With sides up to 1024 and 16 bytes per pixel, one level is at most 2^34
        // bytes.
        if (total > INT_MAX)
            return INT_MAX;
    }
    return (int)total;
}

Texture3D::Texture3D(MemoryLabel label, int creationMode)
    : Texture(label, creationMode), m_Width(0), m_Height(0), m_Depth(0), m_Format(kTexFormatARGB32),
      m_ImageData(nullptr), m_DataSize(0), m_MipMap(false), m_Uploaded(false)
{
}

Texture3D::~Texture3D()
{
    // Both helpers do nothing when there is nothing left to free, so this also works after
    // ReleaseMainThreadResources has already dropped the device copy.
    FreeImage();
    FreeDeviceCopy();
}

bool Texture3D::ReleaseMainThreadResources()
{
    // Only the device copy goes here; the CPU block stays until the destructor or a replacement.
    FreeDeviceCopy();
    return Texture::ReleaseMainThreadResources();
}

void Texture3D::AwakeAfterLoad(int mode)
{
    if ((mode == 4 || mode == 0) && m_ImageData == nullptr)
        return;
    UploadToDevice(false);
}

void Texture3D::ResetToDefaults()
{
    Texture::ResetToDefaults();
    m_TextureSettings.Reset();
}

int Texture3D::ReadMipCount() const { return m_MipMap ? MipChainLength(m_Width, m_Height, m_Depth) : 1; }

bool Texture3D::CopyImageOut(const PixelBufferView& destination, int)
{
    if (m_ImageData == nullptr)
        return false;
    PixelBufferView source;
    // The view is one slice high and starts at the block's first byte, so the copy takes the first
    // slice of the largest level, whatever image index is passed.
    PixelBufferView::Set(source, m_Width, m_Height, TextureRowBytes(m_Width, GetFormat()), GetFormat(), m_ImageData);
    PixelBufferView::BlitInto(destination, source, 2);
    return true;
}

void Texture3D::DropDeviceCopy(bool) { FreeDeviceCopy(); }

void Texture3D::FreeImage()
{
    if (m_ImageData != nullptr)
        QORTA_FREE(kMemTexture, m_ImageData);
    // Cleared so that a second call frees nothing and the null tests elsewhere see that no image
    // is held.
    m_ImageData = nullptr;
}

void Texture3D::FreeDeviceCopy()
{
    if (!m_Uploaded)
        return;
    if (HasCurrentGfxDevice())
        CurrentGfxDevice().FreeDeviceTexture(m_TextureID);
    // Cleared even when no device exists to free the texture, so the next upload counts as a first
    // one.
    m_Uploaded = false;
}

bool Texture3D::Create(int width, int height, int depth, TextureFormat format, bool mipMap)
{
    if (!IsPositivePowerOfTwo(width) || !IsPositivePowerOfTwo(height) || !IsPositivePowerOfTwo(depth))
    {
        LogString(kLogModeError, "Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format > kTexFormatR16 || !IsValidTextureFormat(format))
    {
        LogString(kLogModeError, "Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    // Sides within range can still make a volume past the int byte range
    // (1024 x 1024 x 512 of four bytes): its block could not hold the levels.
    const int mipCount = mipMap ? MipChainLength(width, height, depth) : 1;
    // The sides are bounded before the size is computed: three sides of 2^30 would overflow even
    // the 64-bit product. A side over the limit takes the same INT_MAX refusal as a volume that is
    // too big.
    const int dataSize = (unsigned)width <= (unsigned)kMaxVolumeSide && height <= kMaxVolumeSide &&
                                 depth <= kMaxVolumeSide
                             ? Texture3DDataSize(mipCount, width, height, depth, format)
                             : INT_MAX;
    if (dataSize <= 0 || dataSize == INT_MAX)
    {
        LogString(kLogModeError, "Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    // The shape changes only with a new block: a failed allocation keeps the
    // old block with the shape that fits it.
    const size_t blockSize = (size_t)dataSize + (size_t)BytesPerPixelForFormat(format);
    uint8_t* block = (uint8_t*)QORTA_MALLOC_ALIGNED(kMemTexture, blockSize, 32);
    if (block == nullptr)
        return false;
    memset(block, kFreshImageByte, blockSize);
    FreeImage();
    // The device copy has the old shape. Dropping it clears m_Uploaded, so the next UploadToDevice
    // passes 1 as its last argument.
    FreeDeviceCopy();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = (uint32_t)format;
    m_MipMap = mipMap;
    m_DataSize = (uint32_t)dataSize;
    m_ImageData = block;
    SetTexelSize(1.0f / (float)width, 1.0f / (float)height);
    return true;
}

// The pixel methods call this before computing an offset, since a level past the chain would point
// beyond the block.
bool Texture3D::CheckMipLevel(int mipLevel) const
{
    if (m_ImageData == nullptr)
    {
        LogString(kLogModeError, "Texture has no data", GetInstanceID());
        return false;
    }
    if (mipLevel < 0 || mipLevel >= ReadMipCount())
    {
        LogString(kLogModeError, "Invalid mip level", GetInstanceID());
        return false;
    }
    return true;
}

void Texture3D::SetPixels(int count, const ColorRGBAf* colors, int mipLevel)
{
    if (count == 0 || colors == nullptr || !CheckMipLevel(mipLevel))
        return;
    const int w = LevelSide(m_Width, mipLevel);
    // Slices follow one another, so a level is handled as one flat image with all its slices
    // stacked as rows. Level 1 of an 8x8x4 volume is 4 wide with 4 * 2 = 8 rows; in RGBA32 it
    // starts at byte 8 * 8 * 4 * 4 = 1024.
    const int rows = LevelSide(m_Height, mipLevel) * LevelSide(m_Depth, mipLevel);
    uint8_t* level = m_ImageData + Texture3DDataSize(mipLevel, m_Width, m_Height, m_Depth, GetFormat());
    SetImagePixels(level, w, rows, GetFormat(), 0, 0, w, rows, count, colors);
}

bool Texture3D::GetPixels(ColorRGBAf* colors, int mipLevel) const
{
    if (!CheckMipLevel(mipLevel))
        return false;
    // A null buffer turns the call into a test of whether the level can be read.
    if (colors == nullptr)
        return true;
    const int w = LevelSide(m_Width, mipLevel);
    const int rows = LevelSide(m_Height, mipLevel) * LevelSide(m_Depth, mipLevel);
    const uint8_t* level = m_ImageData + Texture3DDataSize(mipLevel, m_Width, m_Height, m_Depth, GetFormat());
    return GetImagePixels(level, w, rows, GetFormat(), 0, 0, w, rows, colors);
}

void Texture3D::Apply(bool updateMipMaps)
{
    // Smaller levels are rebuilt from the block before the upload, because the block is sent with
    // all its levels and the device would otherwise get the old ones.
    if (updateMipMaps)
        RebuildMipLevels();
    UploadToDevice(false);
}

void Texture3D::RebuildMipLevels()
{
    if (!m_MipMap || m_ImageData == nullptr)
        return;
    if (IsCompressedTextureFormat(GetFormat()))
    {
        LogString(kLogModeError, "Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    BuildMipChain(m_ImageData, m_Width, m_Height, m_Depth, GetFormat());
}

bool Texture3D::UploadToDevice(bool force)
{
    if (!GetGfxCaps().has3DTextures || !HasCurrentGfxDevice())
        return false;
    // Stored data may name a shape no device texture can take, or hold no
    // image (length 0, or a block that did not fit): the uploaders convert
    // and step through the levels of the block, so neither is sent.
    if (m_ImageData == nullptr || !IsVolumeShape(m_Width, m_Height, m_Depth, GetFormat()))
        return false;
    // The last argument is 1 for a first upload or a forced one, as RestoreDeviceCopy asks for,
    // and 0 when a copy is already there.
    CurrentGfxDevice().TransferTexture3D(m_TextureID, m_ImageData, (int)m_DataSize, m_Width, m_Height, m_Depth,
                                         GetFormat(), ReadMipCount(), (force || !m_Uploaded) ? 1u : 0u);
    TextureIDMap::InsertUnique(m_TextureID, this);
    PushSamplingSettings();
    m_Uploaded = true;
    return true;
}

// Takes ownership of data, which may be null when length is 0. Transfer reads the size, format and
// mip flag first, so the check runs against the newly loaded shape.
void Texture3D::AdoptStoredImage(uint8_t* data, uint32_t length)
{
    FreeImage();
    FreeDeviceCopy();
    m_ImageData = data;
    m_DataSize = length;
    // Stored sizes can be 0, and this runs before the shape is checked, so the division needs its
    // own guard.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / (float)m_Width, 1.0f / (float)m_Height);
    if (length == 0)
        return;
    // Pixel reads and the upload walk the levels the shape gives: a block of
    // any other length would be read past its end.
    const int expected = IsVolumeShape(m_Width, m_Height, m_Depth, GetFormat())
                             ? Texture3DDataSize(ReadMipCount(), m_Width, m_Height, m_Depth, GetFormat())
                             : 0;
    // INT_MAX stands for a volume past the int range, which no block holds.
    if ((int64_t)length == (int64_t)expected && expected != INT_MAX)
        return;
    LogStringFormat(kLogModeError, GetInstanceID(),
                    "Texture3D '%s' holds %u bytes of image data, but its size %dx%dx%d, format %u and mip maps "
                    "need %d; it keeps no image.",
                    GetObjectName(), length, m_Width, m_Height, m_Depth, m_Format, expected);
    FreeImage();
    // The size must follow the freed block: Transfer writes m_DataSize bytes from m_ImageData, and
    // EstimateMemorySize reports it.
    m_DataSize = 0;
}

Object* Texture3D::Produce(MemoryLabel label, int creationMode) { return ProduceObject<Texture3D>(label, creationMode); }

void Texture3D::RegisterClass()
{
    RegisterClassWithBase(kClassTexture3D, kClassTexture, Texture::RegisterClass, "Texture3D", sizeof(Texture3D),
                          Produce, false);
}

void RegisterClass_Texture3D() { RegisterClassCallbacks(kClassTexture3D, Texture3D::RegisterClass, nullptr, nullptr, nullptr); }

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
