// LowerResBlitTexture: the texture that stands for the back-buffer image when
// a frame is rendered below the drawable's size, so that the copy material
// can scale it onto the drawable. It is never stored and has no class of its
// own; the screen manager keeps one (ScreenManager::GetLowerResBlitTexture).
#pragma once

#include "runtime/gfx/Texture.h"

#include <cstdint>

class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemoryLabel label, int creationMode);
    ~LowerResBlitTexture() override;

    bool ReleaseMainThreadResources() override;
    int ReadDimension() const override { return 2; }
    bool CopyImageOut(const PixelBufferView&, int) override { return false; }
    int ReadDataWidth() const override { return m_Width; }
    int ReadDataHeight() const override { return m_Height; }
    bool IncludesMipLevels() const override { return false; }
    int ReadMipCount() const override { return 1; }
    void PushSamplingSettings() override {}
    void DropDeviceCopy(bool) override {}
    void RestoreDeviceCopy() override {}

    // Samples the device texture under textureID (the back buffer's image)
    // at the given size; the texel size is 1/width and 1/height, the height's
    // negative for an image stored upside down. The texture's own ID comes
    // back before it is released, so the wrapped one is never freed here.
    void Wrap(int textureID, int width, int height, bool flipped);

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int m_OwnTextureID = 0;
};

// Allocates, registers, resets and awakens one with the awake mode.
LowerResBlitTexture* NewLowerResBlitTexture(int awakeMode);
