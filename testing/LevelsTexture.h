// Test support: a texture for atlas packing over plain pixel levels in main
// memory (all levels contiguous, as a Texture2D keeps them). Uncompressed
// levels are reached through pixel views; DXT levels are copied out decoded.
// It records what the packer asked of it.
#pragma once

#include "runtime/gfx/image/AtlasTexture.h"

#include <string>
#include <vector>

class LevelsTexture : public AtlasTexture
{
public:
    LevelsTexture(std::string name, int width, int height, TextureFormat format, bool mipMaps);

    // Fills level 0 (uncompressed) with pixel(x, y) written as the format's
    // bytes from the low byte of the value upwards.
    template<class F>
    void FillLevel(int level, F pixel)
    {
        PixelBufferView view;
        if (!GetPixelViewForWrite(view, 0, level))
            return;
        const int bpp = BytesPerPixelForFormat(m_Format);
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
            {
                const uint64_t v = pixel(x, y);
                for (int b = 0; b < bpp; ++b)
                    view.data[y * view.rowBytes + x * bpp + b] = (uint8_t)(v >> (8 * (b % 8)));
            }
    }
    uint8_t* LevelData(int level);
    int LevelWidth(int level) const;
    int LevelHeight(int level) const;
    void DropData() { m_Data.clear(); }

    const char* GetName() const override { return m_Name.c_str(); }
    TextureFormat GetTextureFormat() const override { return m_Format; }
    uint8_t* GetRawImageData() override { return m_Data.empty() ? nullptr : m_Data.data(); }
    int GetRawImageDataSize() const override { return (int)m_Data.size(); }
    bool GetIsReadable() const override { return readable; }
    void SetIsReadable(bool value) override { readable = value; }
    void SetReadAllowed(bool value) override { readAllowed = value; }
    int ReadDataWidth() const override { return m_Width; }
    int ReadDataHeight() const override { return m_Height; }
    bool IncludesMipLevels() const override { return m_MipCount > 1 || m_MipMaps; }
    int GetMipmapCount() const override { return m_MipCount; }
    bool GetPixelViewForWrite(PixelBufferView& view, int imageIndex, int mipLevel) override;
    bool CopyImageOut(const PixelBufferView& destination, int imageIndex) override;
    bool ResetFormatAndSize(int width, int height, TextureFormat format, int flags, int imageCount,
                            intptr_t nativeTexture) override;
    void RegenerateMipLevels() override;
    void AwakeAfterLoad(int mode) override;

    bool readable = true;
    bool readAllowed = true;
    int resetFlags = -1;
    int regenerateCalls = 0;
    int awakeCalls = 0;
    int copyOutCalls = 0;

private:
    void Allocate(int width, int height, TextureFormat format, bool mipMaps);

    std::string m_Name;
    int m_Width = 0, m_Height = 0;
    TextureFormat m_Format = kTexFormatNone;
    bool m_MipMaps = false;
    int m_MipCount = 1;
    std::vector<uint8_t> m_Data;
};
