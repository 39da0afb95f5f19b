// Texture2D: registration, image memory, set-up, the stored image, the
// device copies (scaled and padded) and the loading thread's upload queue.
#include "runtime/gfx/Texture2D.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/PowerOfTwo.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/DecompressImage.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ImageOperations.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/S3TCDecoder.h"
#include "runtime/gfx/Texture2DInternal.h"
#include "runtime/gfx/TextureGlobalSettings.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/PersistentManager.h"
#include "runtime/settings/SettingsRegistrations.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Above this many queued image bytes the queue stays locked while the main
// thread uploads, which holds the loading thread back.
const int64_t kUploadQueueLockedBytes = 0x80000;

std::mutex gUploadQueueMutex;
std::vector<Texture2D*> gUploadQueue;

int MakeAlternateTextureID() { return HasCurrentGfxDevice() ? RenderThreadGfxDevice().MakeTextureID() : 0; }


int NextPowerOfTwo(int value)
{
    if (value <= 0)
        return 0;
    uint32_t result = 1;
    while (result < (uint32_t)value && result < 0x40000000u)
        result <<= 1;
    return (int)std::max<uint32_t>(result, (uint32_t)value);
}

int FloorLog2(int value)
{
    int result = 0;
    while (value > 1)
        value >>= 1, ++result;
    return result;
}

// After a lost context every texture drops its device copy and uploads again.
void ReuploadAllTextures() { ReloadAllTextures(true, true, false); }

Texture2D* ResolveTexture2D(int instanceID)
{
    Object* object = instanceID != 0 ? PPtrResolve(instanceID) : nullptr;
    return object != nullptr && object->IsDerivedFrom(kClassTexture2D) ? static_cast<Texture2D*>(object) : nullptr;
}
} // namespace

int64_t Texture2DImageByteSize(int width, int height, TextureFormat format, bool mipMaps)
{
    return mipMaps ? FullMipChainByteSize(width, height, format) : ImageByteSizeForFormat(width, height, format);
}

int MipLevelDifference(int width, int height, int otherWidth, int otherHeight)
{
    const int dx = FloorLog2(std::max(width, 1)) - FloorLog2(std::max(otherWidth, 1));
    const int dy = FloorLog2(std::max(height, 1)) - FloorLog2(std::max(otherHeight, 1));
    return std::max(0, std::max(dx, dy));
}

bool DecodeCompressedToRGBA32(TextureFormat format, int width, int height, const uint8_t* source, int sourceBytes,
                              int dstWidth, int dstHeight, uint8_t* destination)
{
    if (IsDXTTextureFormat(format))
    {
        const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
        if ((int64_t)blocks * CompressedBlockBytes(format) > sourceBytes)
            return false;
        return DecompressDXTImageToRGBA32(format, width, height, source, dstWidth, dstHeight, destination);
    }
    const int needed = DecompressionSourceByteSize(format, width, height);
    if (needed <= 0)
        return false;
    if (needed <= sourceBytes)
        return DecompressImageToRGBA32(format, width, height, source, dstWidth, dstHeight, destination);
    // Short levels (sizes below the format's block minimum) decode from a
    // zero-padded copy, so the decoder never reads past the image.
    std::vector<uint8_t> padded((size_t)needed, 0);
    memcpy(padded.data(), source, (size_t)std::max(sourceBytes, 0));
    return DecompressImageToRGBA32(format, width, height, padded.data(), dstWidth, dstHeight, destination);
}

Texture2D::Texture2D(MemoryLabel label, int creationMode)
    : Texture(label, creationMode), m_ImageData(nullptr), m_Width(0), m_Height(0), m_TextureFormat(kTexFormatARGB32),
      m_CompleteImageSize(0), m_AlternateTextureID(MakeAlternateTextureID()), m_ImageCount(0), m_TextureDimension(0),
      m_DeviceWidth(0), m_DeviceHeight(0), m_CreationFlags(0), m_MipMap(false), m_PowerOfTwo(true), m_Uploaded(false),
      m_AlternateUploaded(false), m_IsReadable(true), m_ReadAllowed(true), m_DeviceCopyOnly(false)
{
}

Texture2D::~Texture2D()
{
    {
        // A texture the loading thread queued may go before the queue is uploaded.
        std::lock_guard<std::mutex> lock(gUploadQueueMutex);
        gUploadQueue.erase(std::remove(gUploadQueue.begin(), gUploadQueue.end(), this), gUploadQueue.end());
    }
    FreeImageBuffer(m_ImageData);
    m_ImageData = nullptr;
    FreeDeviceCopies();
    Texture2D::ReleaseMainThreadResources();
}

bool Texture2D::ReleaseMainThreadResources()
{
    FreeDeviceCopies();
    if (m_AlternateTextureID != 0)
    {
        TextureIDMap::Erase(m_AlternateTextureID);
        if (HasCurrentGfxDevice())
            RenderThreadGfxDevice().ReleaseTextureID(m_AlternateTextureID);
        m_AlternateTextureID = 0;
    }
    return Texture::ReleaseMainThreadResources();
}

void Texture2D::ResetToDefaults()
{
    Texture::ResetToDefaults();
    m_TextureSettings.Reset();
}

void Texture2D::FreeDeviceCopies()
{
    if (!HasCurrentGfxDevice())
    {
        m_Uploaded = m_AlternateUploaded = false;
        return;
    }
    if (m_Uploaded)
    {
        CurrentGfxDevice().FreeDeviceTexture(m_TextureID);
        m_Uploaded = false;
    }
    if (m_AlternateUploaded)
    {
        CurrentGfxDevice().FreeDeviceTexture(ReadSamplingTextureID());
        m_AlternateUploaded = false;
    }
}

uint8_t* Texture2D::AllocateImageBuffer(int size, TextureFormat format, bool fill)
{
    if (size < 0)
        return nullptr;
    const size_t extra = IsCompressedTextureFormat(format) ? 0 : (size_t)BytesPerPixelForFormat(format);
    const size_t total = (size_t)size + extra;
    const MemoryLabel label = Object::MemoryLabelOf(this) == kMemTextureCache ? kMemTextureCache : kMemTexture;
    // Sizes come from files and downloads: a failed allocation is the
    // caller's to handle, never the end of the process.
    uint8_t* data = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(label, total > 0 ? total : 1, 32));
    if (data != nullptr && fill)
        memset(data, 0xCD, total);
    return data;
}

void Texture2D::FreeImageBuffer(uint8_t* data)
{
    if (data == nullptr)
        return;
    const MemoryLabel label = Object::MemoryLabelOf(this) == kMemTextureCache ? kMemTextureCache : kMemTexture;
    QORTA_FREE(label, data);
}

bool Texture2D::ResetFormatAndSize(int width, int height, TextureFormat format, int flags, int imageCount,
                                   intptr_t nativeTexture)
{
    if ((uint32_t)width > (uint32_t)kMaxTexture2DSize || height < 0 || height > kMaxTexture2DSize)
    {
        LogString(kLogModeError, "Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LogString(kLogModeError, "TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    const int64_t imageSize = Texture2DImageByteSize(width, height, format, (flags & kTexture2DMipMaps) != 0);
    const int64_t extra = IsCompressedTextureFormat(format) ? 0 : BytesPerPixelForFormat(format);
    const int64_t total = imageSize * (int64_t)imageCount;
    if (imageCount < 0 || total + extra > INT32_MAX)
        return false;

    uint8_t* data = nullptr;
    if (nativeTexture != 0)
    {
        if (HasCurrentGfxDevice())
        {
            GfxDevice& device = CurrentGfxDevice();
            device.RegisterNativeTexture(m_TextureID, device.WrapNativeTexture(nativeTexture));
        }
    }
    else
    {
        data = AllocateImageBuffer((int)total, format, true);
        if (data == nullptr)
        {
            LogStringFormat(kLogModeError, GetInstanceID(), "Texture '%s' could not allocate %lld bytes of image memory",
                            GetObjectName(), (long long)total);
            return false;
        }
    }
    InitTextureInternal(width, height, format, (int)imageSize, data, flags, imageCount);
    return true;
}

void Texture2D::InitTextureInternal(int width, int height, TextureFormat format, int imageSize, uint8_t* data,
                                    int flags, int imageCount)
{
    if ((flags & kTexture2DKeepCurrent) == 0)
        FreeDeviceCopies();
    // Keeping the current copies keeps the device textures; the old image
    // block is not referenced by anything once it is replaced.
    if (m_ImageData != data)
        FreeImageBuffer(m_ImageData);
    m_TextureDimension = 2;
    m_TextureFormat = format;
    m_CompleteImageSize = imageSize;
    m_ImageData = data;
    m_Width = width;
    m_Height = height;
    m_MipMap = (flags & kTexture2DMipMaps) != 0;
    m_CreationFlags = flags;
    m_ImageCount = imageCount;
    UpdatePowerOfTwoFlag();
    m_DeviceWidth = ComputeDeviceSize(width, m_MipMap, format);
    m_DeviceHeight = ComputeDeviceSize(height, m_MipMap, format);
    SetTexelSize(1.0f / (float)std::max(m_DeviceWidth, 1), 1.0f / (float)std::max(m_DeviceHeight, 1));
}

void Texture2D::UpdatePowerOfTwoFlag()
{
    m_PowerOfTwo = IsPowerOfTwoOrZero(m_Width) && IsPowerOfTwoOrZero(m_Height);
    if (!m_PowerOfTwo && !m_MipMap && GetGfxCaps().npotLevel == 1)
        m_TextureSettings.m_WrapMode = TextureSettings::kWrapClamp;
}

int Texture2D::ComputeDeviceSize(int size, bool mipMapped, TextureFormat format) const
{
    if (size <= 0)
        return 0;
    const int block = TextureFormatBlockSize(format);
    size = (int)(((int64_t)size + block - 1) / block * block);
    if (HasNPOTSupport(mipMapped))
        return size;
    return NextPowerOfTwo(size);
}

bool Texture2D::SupportsNPOTSize() const
{
    const int level = GetGfxCaps().npotLevel;
    if (level == 0)
        return false;
    return m_MipMap ? level == 2 : level >= 1;
}

int Texture2D::ReadMipCount() const { return m_MipMap ? MipChainLength(m_DeviceWidth, m_DeviceHeight, 1) : 1; }

int Texture2D::GetMipmapCount() const { return m_MipMap ? MipChainLength(m_Width, m_Height, 1) : 1; }

bool Texture2D::GetPixelView(PixelBufferView& view, int imageIndex, int mipLevel) const
{
    view = PixelBufferView();
    if (m_ImageData == nullptr || IsCompressedTextureFormat(m_TextureFormat) || !HasPixels())
        return false;
    // Levels and images beyond the stored block would address memory past it.
    if (imageIndex < 0 || imageIndex >= m_ImageCount || mipLevel < 0 || mipLevel >= GetMipmapCount())
        return false;
    const int width = std::max(1, m_Width >> mipLevel);
    const int height = std::max(1, m_Height >> mipLevel);
    uint8_t* data = m_ImageData + (size_t)imageIndex * m_CompleteImageSize +
                    MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    PixelBufferView::Set(view, width, height, TextureRowBytes(width, m_TextureFormat), m_TextureFormat, data);
    return view.data != nullptr;
}

bool Texture2D::GetPixelViewForWrite(PixelBufferView& view, int imageIndex, int mipLevel)
{
    return GetPixelView(view, imageIndex, mipLevel);
}

void Texture2D::AwakeAfterLoad(int mode)
{
    Texture::AwakeAfterLoad(mode);
    if ((mode == kDefaultAwakeFromLoad || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && m_ImageData == nullptr)
        return;
    if ((mode & kDidLoadFromBundle) != 0 && m_Uploaded)
        return;
    SendToDevice(false);
}

void Texture2D::AwakeOnLoadingThread()
{
    {
        std::lock_guard<std::mutex> lock(gUploadQueueMutex);
        gUploadQueue.push_back(this);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Texture2D::UploadQueuedTextures()
{
    std::unique_lock<std::mutex> lock(gUploadQueueMutex);
    std::vector<Texture2D*> textures;
    textures.swap(gUploadQueue);
    int64_t bytes = 0;
    for (Texture2D* texture : textures)
        bytes += texture->m_CompleteImageSize;
    if (bytes <= kUploadQueueLockedBytes)
        lock.unlock();
    for (Texture2D* texture : textures)
        if (texture->m_ImageData != nullptr)
            texture->SendToDevice(false);
}

void Texture2D::PushSamplingSettings()
{
    const int colorSpace = DeviceColorSpace();
    m_TextureSettings.ApplyToDevice(m_TextureID, ReadDimension(), IncludesMipLevels(), colorSpace, false);
    if (m_AlternateUploaded)
        m_TextureSettings.ApplyToDevice(ReadSamplingTextureID(), ReadDimension(), IncludesMipLevels(), colorSpace,
                                        false);
    PushMipBiasToProperties();
}

void Texture2D::DropDeviceCopy(bool force)
{
    if (m_DeviceCopyOnly && !force)
        return;
    FreeDeviceCopies();
}

void Texture2D::RestoreDeviceCopy()
{
    if (m_DeviceCopyOnly)
        return;
    if (m_ImageData != nullptr || m_IsReadable)
    {
        SendToDevice(true);
        return;
    }
    PersistentManager* manager = PersistentManagerPointer();
    if (manager == nullptr)
        return;
    const TextureSettings settings = m_TextureSettings;
    manager->RereadObjectFromFile(this);
    m_TextureSettings = settings;
    PushSamplingSettings();
}

void Texture2D::RegenerateMipsAndSend()
{
    RegenerateMipLevels();
    SendToDevice(false);
}

void Texture2D::SendUnchanged() { SendToDevice(false); }

void Texture2D::RegenerateMipLevels()
{
    if (m_ImageData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        LogString(kLogModeError, "Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    for (int image = 0; image < m_ImageCount; ++image)
        BuildMipChain(m_ImageData + (size_t)image * m_CompleteImageSize, m_Width, m_Height, 1, m_TextureFormat);
}

Texture2D::UploadImage Texture2D::OwnImage() const
{
    return UploadImage{ m_ImageData, m_Width, m_Height, m_TextureFormat, m_CompleteImageSize };
}

void Texture2D::SendToDevice(bool force)
{
    if (m_ImageData == nullptr)
    {
        LogString(kLogModeError, "No Texture memory available to upload");
        return;
    }
    if (m_Width == 0 || m_Height == 0 || !HasCurrentGfxDevice())
        return;

    UploadImage primary = OwnImage();
    UploadImage alternate = OwnImage();
    PrepareUpload(primary, alternate);
    if (primary.data == nullptr || alternate.data == nullptr)
    {
        FreeUploadImages(primary, alternate, false);
        LogStringFormat(kLogModeError, GetInstanceID(), "Texture '%s' could not allocate its upload copy",
                        GetObjectName());
        return;
    }
    const bool lightmap = m_LightmapFormat == 6;
    if (lightmap)
    {
        m_DeviceWidth = primary.width;
        m_DeviceHeight = primary.height;
        SetTexelSize(1.0f / (float)std::max(m_DeviceWidth, 1), 1.0f / (float)std::max(m_DeviceHeight, 1));
    }

    const int mipCount = ReadMipCount();
    const int mipSkip = std::max(0, std::min(MasterTextureLimit(), mipCount - 1));
    const int colorSpace = DeviceColorSpace();
    GfxDevice& device = CurrentGfxDevice();
    uint32_t flags = (uint32_t)(m_CreationFlags >> 2) & 2u;
    if (force || !m_Uploaded)
        flags |= 1u;
    device.TransferTexture2D(m_TextureID, ReadDimension(), primary.data, primary.imageSize, primary.width,
                             primary.height, primary.format, mipCount, flags, mipSkip, m_LightmapFormat, colorSpace);
    TextureIDMap::InsertUnique(m_TextureID, this);
    m_TextureSettings.ApplyToDevice(m_TextureID, ReadDimension(), m_MipMap, colorSpace,
                                    !IsPowerOfTwoOrZero(primary.width) || !IsPowerOfTwoOrZero(primary.height));
    m_Uploaded = true;

    if (!(m_DeviceWidth == m_Width && m_DeviceHeight == m_Height) && !lightmap)
    {
        uint32_t flags2 = (uint32_t)(m_CreationFlags >> 2) & 2u;
        if (force || !m_AlternateUploaded)
            flags2 |= 1u;
        m_AlternateUploaded = true;
        device.TransferTexture2D(ReadSamplingTextureID(), ReadDimension(), alternate.data, alternate.imageSize,
                                 alternate.width, alternate.height, alternate.format, mipCount, flags2, mipSkip,
                                 m_LightmapFormat, colorSpace);
        TextureIDMap::InsertUnique(m_AlternateTextureID, this);
        m_TextureSettings.ApplyToDevice(m_AlternateTextureID, ReadDimension(), m_MipMap, colorSpace, true);
    }
    FreeUploadImages(primary, alternate, !m_IsReadable);
}

void Texture2D::FreeUploadImages(UploadImage& primary, UploadImage& alternate, bool freeMain)
{
    if (primary.data != m_ImageData)
        FreeImageBuffer(primary.data);
    if (alternate.data != m_ImageData && alternate.data != primary.data)
        FreeImageBuffer(alternate.data);
    primary = alternate = OwnImage();
    if (freeMain)
    {
        FreeImageBuffer(m_ImageData);
        m_ImageData = nullptr;
        m_CompleteImageSize = 0;
    }
}

void Texture2D::PrepareUpload(UploadImage& primary, UploadImage& alternate)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = 2;
    const int block = TextureFormatBlockSize(m_TextureFormat);
    if (m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || SupportsNPOTSize()))
    {
        SetTexelSize(1.0f / (float)m_Width, 1.0f / (float)m_Height);
        return;
    }
    const bool lightmap = m_LightmapFormat == 6;
    const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
    if (!lightmap && !AllocateUploadImage(primary, compressed ? kTexFormatRGBA32 : m_TextureFormat))
        return;
    if (!AllocateUploadImage(alternate, m_TextureFormat))
        return;
    const int mipCount = ReadMipCount();
    for (int image = 0; image < m_ImageCount; ++image)
        for (int level = 0; level < mipCount; ++level)
        {
            if (!lightmap)
                FillUploadLevel(primary, image, level, false, true);
            FillUploadLevel(alternate, image, level, true, false);
        }
    if (lightmap)
    {
        // Only the padded copy goes to the device, under the texture ID.
        primary = alternate;
        alternate = OwnImage();
    }
}

bool Texture2D::AllocateUploadImage(UploadImage& record, TextureFormat format)
{
    record.width = ComputeDeviceSize(m_Width, m_MipMap, format);
    record.height = ComputeDeviceSize(m_Height, m_MipMap, format);
    record.format = format;
    const int64_t size = Texture2DImageByteSize(record.width, record.height, format, m_MipMap);
    const int64_t total = size * m_ImageCount;
    record.imageSize = (int)size;
    record.data = total + kMaxBytesPerPixel <= INT32_MAX ? AllocateImageBuffer((int)total, format, false) : nullptr;
    return record.data != nullptr;
}

void Texture2D::FillUploadLevel(UploadImage& record, int imageIndex, int level, bool pad, bool scale)
{
    if (record.width == 0 || record.height == 0)
        return;
    // A padded record can have more levels than the stored chain; each level
    // must lie inside the record's own chain.
    if (level >= (m_MipMap ? MipChainLength(record.width, record.height, 1) : 1))
        return;
    uint8_t* destination = record.data + MipLevelByteOffset(record.width, record.height, record.format, level) +
                           (size_t)imageIndex * record.imageSize;
    const int width = std::max(1, record.width >> level);
    const int height = std::max(1, record.height >> level);
    if (pad && IsCompressedTextureFormat(record.format))
    {
        CopyCompressedLevelPadded(destination, width, height, imageIndex);
        return;
    }
    PixelBufferView view;
    PixelBufferView::Set(view, width, height, TextureRowBytes(width, record.format), record.format, destination);
    CopyImageInto(view, scale, imageIndex);
}

int Texture2D::SourceLevelFor(int width, int height, bool fit) const
{
    const int last = m_MipMap ? std::max(0, MipChainLength(m_Width, m_Height, 1) - 1) : 0;
    int level = std::min(MipLevelDifference(m_Width, m_Height, width, height), last);
    // A padded level holds the stored level of its own size in its corner:
    // by floor(log2) alone a 100-wide level would land in a 64-wide one.
    while (fit && level < last && (std::max(1, m_Width >> level) > width || std::max(1, m_Height >> level) > height))
        ++level;
    return std::max(level, 0);
}

bool Texture2D::CopyImageInto(const PixelBufferView& destination, bool scale, int imageIndex)
{
    if (m_ImageData == nullptr || imageIndex < 0 || imageIndex >= m_ImageCount || !HasPixels())
    {
        LogString(kLogModeError, "Texture is not accessible.");
        return false;
    }
    const int level = SourceLevelFor(destination.width, destination.height, !scale);
    const int sourceWidth = std::max(1, m_Width >> level);
    const int sourceHeight = std::max(1, m_Height >> level);
    const uint8_t* levelData = m_ImageData + (size_t)imageIndex * m_CompleteImageSize +
                               MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, level);

    auto place = [&](const PixelBufferView& source) {
        if (scale)
            PixelBufferView::BlitInto(destination, source, 2);
        else
        {
            PixelBufferView::BlitInto(destination, source, 0);
            if (destination.data != nullptr)
                ExtendImageEdges(destination, std::min(sourceWidth, destination.width),
                                 std::min(sourceHeight, destination.height));
        }
    };

    if (!IsCompressedTextureFormat(m_TextureFormat))
    {
        PixelBufferView source;
        PixelBufferView::Set(source, sourceWidth, sourceHeight, TextureRowBytes(sourceWidth, m_TextureFormat),
                             m_TextureFormat, const_cast<uint8_t*>(levelData));
        place(source);
        return true;
    }

    const int scratchWidth = (sourceWidth + 3) & ~3;
    const int scratchHeight = (sourceHeight + 3) & ~3;
    std::vector<uint8_t> scratch((size_t)scratchWidth * scratchHeight * 4);
    const int levelBytes = ImageByteSizeForFormat(sourceWidth, sourceHeight, m_TextureFormat);
    const bool decoded = DecodeCompressedToRGBA32(m_TextureFormat, sourceWidth, sourceHeight, levelData, levelBytes,
                                                  scratchWidth, scratchHeight, scratch.data());
    if (decoded)
    {
        PixelBufferView whole, corner;
        PixelBufferView::Set(whole, scratchWidth, scratchHeight, scratchWidth * 4, kTexFormatRGBA32, scratch.data());
        PixelBufferView::SubView(corner, whole, 0, 0, sourceWidth, sourceHeight);
        place(corner);
    }
    return decoded;
}

void Texture2D::CopyCompressedLevelPadded(uint8_t* destination, int dstWidth, int dstHeight, int imageIndex)
{
    if (m_ImageData == nullptr)
    {
        LogString(kLogModeError, "Texture data can not be accessed");
        return;
    }
    const int level = SourceLevelFor(dstWidth, dstHeight, true);
    const int sourceWidth = std::max(1, m_Width >> level);
    const int sourceHeight = std::max(1, m_Height >> level);
    // Block copies need room for the whole source level, and both levels
    // must be laid out as whole 4 x 4 blocks: PVRTC, ASTC and small ETC/EAC
    // levels hold fewer bytes than the block rows would read and write.
    auto wholeBlocks = [this](int width, int height) {
        return (int64_t)ImageByteSizeForFormat(width, height, m_TextureFormat) ==
               (int64_t)((width + 3) / 4) * ((height + 3) / 4) * CompressedBlockBytes(m_TextureFormat);
    };
    if (sourceWidth > dstWidth || sourceHeight > dstHeight || !wholeBlocks(sourceWidth, sourceHeight) ||
        !wholeBlocks(dstWidth, dstHeight))
    {
        memset(destination, 0, (size_t)ImageByteSizeForFormat(dstWidth, dstHeight, m_TextureFormat));
        return;
    }
    const uint8_t* levelData = m_ImageData + (size_t)imageIndex * m_CompleteImageSize +
                               MipLevelByteOffset(m_Width, m_Height, m_TextureFormat, level);
    CopyCompressedBlocks(m_TextureFormat, levelData, sourceWidth, sourceHeight, destination, dstWidth, dstHeight, true);
}

bool Texture2D::StoredImageLengthIsConsistent(int64_t length) const
{
    int64_t expected = -1;
    if ((uint32_t)m_Width <= (uint32_t)kMaxTexture2DSize && (uint32_t)m_Height <= (uint32_t)kMaxTexture2DSize &&
        IsValidTextureFormat(m_TextureFormat) && m_ImageCount > 0 &&
        m_CompleteImageSize == Texture2DImageByteSize(m_Width, m_Height, m_TextureFormat, m_MipMap))
        expected = (int64_t)m_CompleteImageSize * m_ImageCount;
    if (length == expected)
        return true;
    LogStringFormat(kLogModeError, GetInstanceID(),
                    "Texture '%s' stores %lld bytes of image data where its size, format, mip maps and image count "
                    "give %lld; the image is not loaded",
                    GetObjectName(), (long long)length, (long long)std::max<int64_t>(expected, 0));
    return false;
}

void Texture2D::AfterImageRead()
{
    if (m_ImageData == nullptr)
        m_CompleteImageSize = 0;
    UpdatePowerOfTwoFlag();
    m_DeviceWidth = ComputeDeviceSize(std::min<int>(m_Width, kMaxTexture2DSize), m_MipMap, m_TextureFormat);
    m_DeviceHeight = ComputeDeviceSize(std::min<int>(m_Height, kMaxTexture2DSize), m_MipMap, m_TextureFormat);
    SetTexelSize(1.0f / (float)std::max(m_DeviceWidth, 1), 1.0f / (float)std::max(m_DeviceHeight, 1));
}

Texture2D* NewTexture2D(MemoryLabel label, int creationMode)
{
    return static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, label, creationMode));
}

void Texture2D::RegisterClass()
{
    RegisterClassWithBase(kClassTexture2D, kClassTexture, Texture::RegisterClass, "Texture2D", sizeof(Texture2D),
                          ProduceObject<Texture2D>, false);
}

void Texture2D::InitializeClass()
{
    Registered<CursorSlots>().ResolveTexture2D = ResolveTexture2D;
    GraphicsResourceSlots& resources = Registered<GraphicsResourceSlots>();
    if (resources.ReuploadAllTextures == nullptr)
        resources.ReuploadAllTextures = ReuploadAllTextures;
}

void Texture2D::CleanupClass()
{
    Registered<CursorSlots>().ResolveTexture2D = nullptr;
    GraphicsResourceSlots& resources = Registered<GraphicsResourceSlots>();
    if (resources.ReuploadAllTextures == ReuploadAllTextures)
        resources.ReuploadAllTextures = nullptr;
    std::lock_guard<std::mutex> lock(gUploadQueueMutex);
    gUploadQueue.clear();
}

void RegisterClass_Texture2D()
{
    RegisterClassCallbacks(kClassTexture2D, Texture2D::RegisterClass, Texture2D::InitializeClass, nullptr,
                           Texture2D::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
