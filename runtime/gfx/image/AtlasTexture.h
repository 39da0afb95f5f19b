// The texture operations that atlas packing needs, and nothing more: the
// packer works over this interface so that it does not depend on Texture2D
// itself. Texture2D implements it; tests implement it over plain pixel levels.
#pragma once

#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/TextureFormat.h"

#include <cstdint>

class AtlasTexture
{
public:
    virtual ~AtlasTexture() = default;

    virtual const char* GetName() const = 0;
    virtual TextureFormat GetTextureFormat() const = 0;
    // Every mip level of every image, contiguous; null when the texture keeps
    // no pixels in main memory.
    virtual uint8_t* GetRawImageData() = 0;
    virtual int GetRawImageDataSize() const = 0;
    virtual bool GetIsReadable() const = 0;
    virtual void SetIsReadable(bool readable) = 0;
    virtual void SetReadAllowed(bool allowed) = 0;

    virtual int ReadDataWidth() const = 0;
    virtual int ReadDataHeight() const = 0;
    virtual bool IncludesMipLevels() const = 0;
    // 1 without mip maps.
    virtual int GetMipmapCount() const = 0;
    // A view of one level; false for compressed formats or missing pixels.
    virtual bool GetPixelViewForWrite(PixelBufferView& view, int imageIndex, int mipLevel) = 0;
    // Fills the view with the image scaled to the view's size; false (after
    // logging) when the texture holds no image data.
    virtual bool CopyImageOut(const PixelBufferView& destination, int imageIndex) = 0;

    // flags: bit 0 mip maps; bit 2 keeps the previous data and device
    // texture instead of releasing them first.
    virtual bool ResetFormatAndSize(int width, int height, TextureFormat format, int flags, int imageCount,
                                    intptr_t nativeTexture) = 0;
    virtual void RegenerateMipLevels() = 0;
    // Mode 0 sets the texture up again and uploads it.
    virtual void AwakeAfterLoad(int mode) = 0;
};

// ResetFormatAndSize flags.
enum
{
    kAtlasResetMipMaps = 1,
    kAtlasResetKeepDeviceTexture = 4,
};
