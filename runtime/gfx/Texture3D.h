// Texture3D: a volume texture kept in memory as one block of all its mip
// levels (largest first, slices one after another) and uploaded whole.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/Texture.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>

enum : ClassID
{
    kClassTexture3D = 117,
};

// Bytes of levels 0 .. mipCount - 1 (also the byte offset of level mipCount);
// INT_MAX when the sum leaves the int range, 0 for an invalid format or size.
int Texture3DDataSize(int mipCount, int width, int height, int depth, TextureFormat format);

class Texture3D : public Texture
{
public:
    Texture3D(MemoryLabel label, int creationMode);
    ~Texture3D() override;

    bool ReleaseMainThreadResources() override;
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    int EstimateMemorySize() const override { return (int)m_DataSize; }
    int DynamicClassID() const override { return kClassTexture3D; }

    int ReadDimension() const override { return 3; }
    bool CopyImageOut(const PixelBufferView& destination, int imageIndex) override;
    int ReadDataWidth() const override { return m_Width; }
    int ReadDataHeight() const override { return m_Height; }
    bool IncludesMipLevels() const override { return m_MipMap; }
    int ReadMipCount() const override;
    void DropDeviceCopy(bool force) override;
    void RestoreDeviceCopy() override { UploadToDevice(true); }

    // Logs the refusal (non-power-of-two size, format outside 1-9, a side
    // outside 0..1024 or a volume past the int byte range) and answers false;
    // otherwise a new 0xCD-filled block. A refusal or a failed allocation
    // keeps the old shape and block.
    bool Create(int width, int height, int depth, TextureFormat format, bool mipMap);
    void SetPixels(int count, const ColorRGBAf* colors, int mipLevel);
    bool GetPixels(ColorRGBAf* colors, int mipLevel) const;
    void Apply(bool updateMipMaps);
    void RebuildMipLevels();
    bool UploadToDevice(bool force);

    int GetDepth() const { return m_Depth; }
    TextureFormat GetFormat() const { return (TextureFormat)m_Format; }
    uint8_t* GetImageData() const { return m_ImageData; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }

    static const char* GetClassStringStatic() { return "Texture3D"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(Texture3D)

private:
    bool CheckMipLevel(int mipLevel) const;
    void FreeImage();
    void FreeDeviceCopy();
    // The block read from stored data: kept only when its length is what the
    // size, format and mip flag give (or 0), else dropped with an error.
    void AdoptStoredImage(uint8_t* data, uint32_t length);

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Depth;
    uint32_t m_Format;
    uint8_t* m_ImageData;
    uint32_t m_DataSize;
    bool m_MipMap;
    bool m_Uploaded;
};

void RegisterClass_Texture3D();

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    const uint32_t kStoredSizeMeta = 16;
    transfer.Transfer(m_Width, "m_Width", kStoredSizeMeta);
    transfer.Transfer(m_Height, "m_Height", kStoredSizeMeta);
    transfer.Transfer(m_Depth, "m_Depth", kStoredSizeMeta);
    transfer.Transfer(m_Format, "m_Format", kStoredSizeMeta);
    transfer.Transfer(m_MipMap, "m_MipMap", kStoredSizeMeta);
    transfer.AlignTo4();
    uint32_t dataSize = m_DataSize;
    transfer.Transfer(dataSize, "m_DataSize", kStoredSizeMeta);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    if constexpr (TransferFunction::kIsReading)
    {
        const int32_t length = transfer.ReadRawBlockLength();
        uint8_t* data = nullptr;
        if (length > 0)
            data = (uint8_t*)QORTA_MALLOC_ALIGNED(kMemTexture, (size_t)length + kMaxBytesPerPixel, 32);
        transfer.ReadRawBlock((size_t)length, data);
        AdoptStoredImage(data, data != nullptr ? (uint32_t)length : 0);
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        transfer.WriteRawBlockLength((int32_t)m_DataSize);
        transfer.WriteRawBlock(m_DataSize, m_ImageData);
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
        transfer.DescribeRawBytes("image data", 0);
}
