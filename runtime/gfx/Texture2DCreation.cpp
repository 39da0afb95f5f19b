// Textures whose texels code writes one by one: the built-in textures and
// other generated images.
#include "runtime/gfx/Texture2D.h"

#include "runtime/gfx/TextureFormat.h"

Texture2D* CreateTextureWithPixels(int width, int height, TextureFormat format, TexelCallback callback, bool mipMaps)
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    // Hidden and kept out of saved files and unloading.
    texture->ApplyHideFlags(13);
    if (!texture->ResetFormatAndSize(width, height, format, mipMaps ? kTexture2DMipMaps : 0, 1, 0))
        return texture;
    texture->AccessSettings().m_Aniso = 0;
    const int bpp = BytesPerPixelForFormat(format);
    uint8_t* texels = texture->GetRawImageData();
    if (callback != nullptr && texels != nullptr && bpp > 0)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                callback(texture, texels + ((size_t)y * width + x) * bpp, x, y, width, height);
    if (mipMaps)
        texture->RegenerateMipsAndSend();
    else
        texture->SendUnchanged();
    return texture;
}
