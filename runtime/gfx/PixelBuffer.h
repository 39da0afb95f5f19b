// Uncompressed pixels that the buffer owns: reshaped in place when the old
// storage is large enough, converted through the image blitter.
#pragma once

#include "runtime/gfx/PixelBufferView.h"

class PixelBuffer
{
public:
    PixelBuffer() = default;
    // Storage only for a positive size in a view format (1-8, 13, 14).
    PixelBuffer(int width, int height, TextureFormat format);
    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Takes the new shape; keeps the storage when it is large enough (exact:
    // exactly as large), else allocates anew with undefined contents.
    // Pixels are never converted.
    void Reshape(int width, int height, TextureFormat format, bool exact);
    // Takes a new shape and fills it from the source through the blitter.
    // The source may be this buffer's own view.
    void ConvertFrom(const PixelBufferView& source, int width, int height, TextureFormat format, int mode);
    // ConvertFrom this buffer itself; nothing when the shape is unchanged.
    void Convert(int width, int height, TextureFormat format, int mode);

    PixelBufferView View() const;
    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetData() const { return m_Data; }

private:
    static uint8_t* AllocateFor(int width, int height, TextureFormat format);
    static size_t StorageSize(int height, int rowBytes);

    TextureFormat m_Format = kTexFormatNone;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};
