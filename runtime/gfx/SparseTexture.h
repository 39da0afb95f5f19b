// SparseTexture: a large tiled texture that exists only on the device.
// Scripts create it and upload or unload single tiles; its tiles are never
// stored, so a loaded one is not created on the device.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gfx/Texture.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>

enum : ClassID
{
    kClassSparseTexture = 171,
};

class SparseTexture : public Texture
{
public:
    SparseTexture(MemoryLabel label, int creationMode);
    ~SparseTexture() override;

    bool ReleaseMainThreadResources() override;
    int DynamicClassID() const override { return kClassSparseTexture; }

    int ReadDimension() const override { return 2; }
    bool CopyImageOut(const PixelBufferView&, int) override { return false; }
    int ReadDataWidth() const override { return m_Width; }
    int ReadDataHeight() const override { return m_Height; }
    bool IncludesMipLevels() const override { return m_MipCount > 1; }
    int ReadMipCount() const override { return m_MipCount; }
    void DropDeviceCopy(bool) override { FreeDeviceCopy(); }
    void RestoreDeviceCopy() override {}

    // A mip count of -1 is the full chain; others are clamped into 1 .. full.
    bool Create(int width, int height, TextureFormat format, int mipCount, bool linear);
    // Logs why a tile cannot be uploaded; tile counts come from level 0.
    bool CheckTile(int tileX, int tileY, int mipLevel) const;
    // Null bytes (length 0) unload the tile.
    void UploadTile(int tileX, int tileY, int mipLevel, const uint8_t* bytes, int length);
    void UpdateTile(int tileX, int tileY, int mipLevel, const ColorRGBA32* colors, int count);

    bool IsCreated() const { return m_Created; }
    int GetTileWidth() const { return m_TileWidth; }
    int GetTileHeight() const { return m_TileHeight; }
    TextureFormat GetFormat() const { return (TextureFormat)m_Format; }

    static const char* GetClassStringStatic() { return "SparseTexture"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(SparseTexture)

private:
    void FreeDeviceCopy();
    // The pixel size of one tile at the level.
    void TileSize(int mipLevel, int& width, int& height) const;

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_MipCount;
    int32_t m_TileWidth;
    int32_t m_TileHeight;
    uint32_t m_Format;
    bool m_Created;
};

void RegisterClass_SparseTexture();

template<class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
