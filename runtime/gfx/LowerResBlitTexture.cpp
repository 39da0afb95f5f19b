// LowerResBlitTexture: wrapping the back buffer's texture ID.
#include "runtime/gfx/LowerResBlitTexture.h"

#include "runtime/scene/object/ClassRegistry.h"

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label, int creationMode)
    : Texture(label, creationMode), m_OwnTextureID(m_TextureID)
{
}

LowerResBlitTexture::~LowerResBlitTexture() { m_TextureID = m_OwnTextureID; }

bool LowerResBlitTexture::ReleaseMainThreadResources()
{
    m_TextureID = m_OwnTextureID;
    m_OwnTextureID = 0;
    return Texture::ReleaseMainThreadResources();
}

void LowerResBlitTexture::Wrap(int textureID, int width, int height, bool flipped)
{
    m_TextureID = textureID;
    m_Width = width > 0 ? width : 0;
    m_Height = height > 0 ? height : 0;
    const float texelX = m_Width > 0 ? 1.0f / float(m_Width) : 0.0f;
    const float texelY = m_Height > 0 ? 1.0f / float(m_Height) : 0.0f;
    SetTexelSize(texelX, flipped ? -texelY : texelY);
}

LowerResBlitTexture* NewLowerResBlitTexture(int awakeMode)
{
    LowerResBlitTexture* texture =
        static_cast<LowerResBlitTexture*>(ProduceObject<LowerResBlitTexture>(kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    Object::RegisterNewObject(texture);
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(awakeMode);
    return texture;
}
