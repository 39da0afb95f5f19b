// Texture2D: the two-dimensional texture asset. It holds one or more images
// of one size and format in memory (each with its mip chain), stores them in
// asset files, and keeps their copies on the device: a scaled copy under the
// texture ID and, where the device cannot take the size, a padded copy under
// the alternate ID. Textures read on the loading thread wait in a queue that
// the main thread uploads. Pixel access, read-back and encoding live in
// Texture2DPixels.cpp, PNG and JPEG loading in Texture2DImageLoading.cpp.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/Texture.h"
#include "runtime/gfx/TextureFormat.h"
#include "runtime/gfx/image/AtlasTexture.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>

enum : ClassID
{
    kClassTexture2D = 28,
};

// Creation flags of ResetFormatAndSize.
enum Texture2DCreationFlags
{
    kTexture2DMipMaps = 1,
    // Keeps the current image and device copies when set up again.
    kTexture2DKeepCurrent = 4,
    // Passed to the device as upload flag 2.
    kTexture2DUploadFlag2 = 8,
};

// Sides above this are refused by ResetFormatAndSize.
const int kMaxTexture2DSize = 10000;

class Texture2D : public Texture, public AtlasTexture
{
public:
    Texture2D(MemoryLabel label, int creationMode);
    ~Texture2D() override;

    // --- Object
    bool ReleaseMainThreadResources() override;
    void AwakeAfterLoad(int mode) override;
    void AwakeOnLoadingThread() override;
    void ResetToDefaults() override;
    int EstimateMemorySize() const override { return (int)sizeof(*this); }
    int DynamicClassID() const override { return kClassTexture2D; }

    // --- Texture
    int ReadDimension() const override { return m_TextureDimension; }
    bool CopyImageOut(const PixelBufferView& destination, int imageIndex) override
    {
        return CopyImageInto(destination, true, imageIndex);
    }
    int ReadSamplingTextureID() const override { return m_AlternateUploaded ? m_AlternateTextureID : m_TextureID; }
    int ReadDataWidth() const override { return m_Width; }
    int ReadDataHeight() const override { return m_Height; }
    bool SupportsNPOTSize() const override;
    int GetGLWidth() const override { return m_DeviceWidth; }
    int GetGLHeight() const override { return m_DeviceHeight; }
    bool IncludesMipLevels() const override { return m_MipMap; }
    int ReadMipCount() const override;
    void PushSamplingSettings() override;
    void DropDeviceCopy(bool force) override;
    void RestoreDeviceCopy() override;

    // --- what Texture2D adds (Cubemap overrides the first three and the last)
    virtual void SendToDevice(bool force);
    // width and height 0..10000, a valid format; flags are Texture2DCreationFlags.
    // A native handle wraps a device texture and allocates no image memory.
    bool ResetFormatAndSize(int width, int height, TextureFormat format, int flags, int imageCount,
                            intptr_t nativeTexture) override;
    virtual void RegenerateMipsAndSend();
    virtual void SendUnchanged();
    void RegenerateMipLevels() override;

    // --- image memory
    uint8_t* GetRawImageData() override { return m_ImageData; }
    const uint8_t* GetRawImageData() const { return m_ImageData; }
    int GetRawImageDataSize() const override { return m_CompleteImageSize * m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    TextureFormat GetTextureFormat() const override { return m_TextureFormat; }
    int GetCreationFlags() const { return m_CreationFlags; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsAlternateUploaded() const { return m_AlternateUploaded; }
    int GetAlternateTextureID() const { return m_AlternateTextureID; }
    bool IsDeviceCopyOnly() const { return m_DeviceCopyOnly; }
    // Scripts' mipmapCount: the chain of the stored size, 1 without mip maps.
    int GetMipmapCount() const override;

    bool GetIsReadable() const override { return m_IsReadable; }
    void SetIsReadable(bool readable) override { m_IsReadable = readable; }
    bool GetReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) override { m_ReadAllowed = allowed; }
    void SetDeviceCopyOnly(bool only) { m_DeviceCopyOnly = only; }
    const char* GetName() const override { return GetObjectName(); }

    // False for a side of 0: the block then holds no pixel (levels still
    // count max(1, side >> level) pixels, which would lie past it).
    bool HasPixels() const { return m_Width > 0 && m_Height > 0; }
    // A view of one level of one image; false without image memory, for
    // compressed formats or without pixels.
    bool GetPixelView(PixelBufferView& view, int imageIndex, int mipLevel) const;
    bool GetPixelViewForWrite(PixelBufferView& view, int imageIndex, int mipLevel) override;

    // The image, scaled (filtered) or copied and edge-extended, into a view
    // of any size; false, after "Texture is not accessible.", without image data.
    bool CopyImageInto(const PixelBufferView& destination, bool scale, int imageIndex);

    // Device size of one side: block rounding, then a power of two where the
    // device needs one.
    int ComputeDeviceSize(int size, bool mipMapped, TextureFormat format) const;

    // Image memory: 32-byte aligned, one spare pixel behind uncompressed
    // images; null when the allocation fails (nothing aborts on it).
    uint8_t* AllocateImageBuffer(int size, TextureFormat format, bool fill);
    void FreeImageBuffer(uint8_t* data);

    // --- pixel access, read-back, resizing and encoding (Texture2DPixels.cpp)
    // True when image memory exists; else logs why not.
    bool CheckImageAccessible() const;
    void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color);
    ColorRGBAf GetPixel(int imageIndex, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v) const;
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors,
                   int mipLevel, int imageIndex);
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int mipLevel, ColorRGBAf* destination,
                   int imageIndex) const;
    // Exactly max(1, w >> level) x max(1, h >> level) colours are written.
    bool GetPixels32(int mipLevel, ColorRGBA32* destination) const;
    void SetPixels32(int mipLevel, const ColorRGBA32* colors, int count);
    // Copies a rectangle of the current render target into level 0 of the image.
    void ReadPixels(int imageIndex, int sourceX, int sourceY, int width, int height, int destX, int destY, bool flip,
                    bool rebuildMipMaps);
    bool Resize(int width, int height, TextureFormat format, bool mipMaps);
    bool Resize(int width, int height) { return Resize(width, height, m_TextureFormat, m_MipMap); }
    void Compress(bool highQuality);
    void Apply(bool updateMipMaps, bool makeNoLongerReadable);
    bool EncodeToPNG(DynamicArray<uint8_t>& bytes);
    bool EncodeToJPG(DynamicArray<uint8_t>& bytes, int quality);

    // --- PNG and JPEG (Texture2DImageLoading.cpp)
    // True when the texture holds a new image: undecodable bytes give the
    // 8 x 8 placeholder (still true); a DXT texture gives false.
    bool LoadImageFromMemory(const uint8_t* bytes, size_t size, bool compress, bool makeNoLongerReadable);

    // Uploads what the loading thread queued; main thread.
    static void UploadQueuedTextures();

    static const char* GetClassStringStatic() { return "Texture2D"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(Texture2D)

protected:
    struct UploadImage
    {
        uint8_t* data;
        int width;
        int height;
        TextureFormat format;
        int imageSize;
    };

    void InitTextureInternal(int width, int height, TextureFormat format, int imageSize, uint8_t* data, int flags,
                             int imageCount);
    void UpdatePowerOfTwoFlag();
    void FreeDeviceCopies();
    // Frees each record's data that is not the texture's own image; with
    // freeMain also the image itself.
    void FreeUploadImages(UploadImage& primary, UploadImage& alternate, bool freeMain);
    void PrepareUpload(UploadImage& primary, UploadImage& alternate);
    bool AllocateUploadImage(UploadImage& record, TextureFormat format);
    void FillUploadLevel(UploadImage& record, int imageIndex, int level, bool pad, bool scale);
    void CopyCompressedLevelPadded(uint8_t* destination, int dstWidth, int dstHeight, int imageIndex);
    UploadImage OwnImage() const;
    // The stored level copied into a destination of this size; with fit,
    // the first one no larger than it.
    int SourceLevelFor(int width, int height, bool fit) const;
    // The stored image length must be what size, format, mip maps and image
    // count give; anything else would let uploads and pixel reads run past
    // the block.
    bool StoredImageLengthIsConsistent(int64_t length) const;
    void AfterImageRead();

    uint8_t* m_ImageData;
    int32_t m_Width;
    int32_t m_Height;
    TextureFormat m_TextureFormat;
    int32_t m_CompleteImageSize;
    int m_AlternateTextureID;
    int32_t m_ImageCount;
    int32_t m_TextureDimension;
    int m_DeviceWidth;
    int m_DeviceHeight;
    int m_CreationFlags;
    bool m_MipMap;
    bool m_PowerOfTwo;
    bool m_Uploaded;
    bool m_AlternateUploaded;
    bool m_IsReadable;
    bool m_ReadAllowed;
    bool m_DeviceCopyOnly;
};

// Hands the class's registration to the class-callback table.
void RegisterClass_Texture2D();

// A new Texture2D object (not yet sized).
Texture2D* NewTexture2D(MemoryLabel label, int creationMode);

// A hidden texture whose level-0 texels a callback writes, row by row from
// y = 0 with x fastest, then uploaded (with its mip chain built when mipMaps).
typedef void (*TexelCallback)(Texture2D* texture, uint8_t* texel, int x, int y, int width, int height);
Texture2D* CreateTextureWithPixels(int width, int height, TextureFormat format, TexelCallback callback, bool mipMaps);

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", kMetaFlag10);
    transfer.Transfer(m_Height, "m_Height", kMetaFlag10);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", kMetaFlag10);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", kMetaFlag1);
    transfer.Transfer(m_MipMap, "m_MipMap", kMetaFlag10);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kMetaFlag10);
    transfer.AlignTo4();
    transfer.Transfer(m_ImageCount, "m_ImageCount", kMetaFlag10);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMetaFlag1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    if constexpr (TransferFunction::kIsWriting)
    {
        const int32_t length = m_ImageData != nullptr ? m_CompleteImageSize * m_ImageCount : 0;
        transfer.WriteRawBlockLength(length);
        transfer.WriteRawBlock((size_t)length, m_ImageData);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        const int32_t length = transfer.ReadRawBlockLength();
        FreeDeviceCopies();
        FreeImageBuffer(m_ImageData);
        m_ImageData = nullptr;
        if (length > 0 && StoredImageLengthIsConsistent(length))
            m_ImageData = AllocateImageBuffer(length, m_TextureFormat, false);
        transfer.ReadRawBlock((size_t)length, m_ImageData);
        AfterImageRead();
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
    {
        transfer.DescribeRawBytes("image data", 0);
    }
}
