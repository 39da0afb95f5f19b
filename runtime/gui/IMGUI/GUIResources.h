// The GUI's shared resources: the default GUI font, the built-in font and
// the built-in skins, which live for the whole run (the skin comes from the
// player's built-in resources, asked through GUIResourceSlots), and the clip
// texture and materials, which are made for the current graphics device and
// go with it.
#pragma once

#include <cstdint>

class Object;

// Filled by the player at start-up; an empty slot finds nothing.
struct GUIResourceSlots
{
    // The built-in resource "GameSkin/GameSkin.guiskin" (a script object), or null.
    Object* (*LoadBuiltinSkin)();
};

namespace GUIUtility
{
const int kBuiltinSkinCount = 3;
// The skin object of entry index (only entry 0 is ever loaded); null outside 0..2.
Object* GetBuiltinSkin(int index);
Object* GetDefaultSkin();
} // namespace GUIUtility

class Texture2D;
namespace Qorta
{
class Material;
}

// Calls fill for every pixel, rows y = 0..height-1, columns x = 0..width-1;
// pixel points at that pixel's bytes.
typedef void (*TexturePixelFill)(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height);
// A new hidden Texture2D of one image filled by the callback and uploaded.
Texture2D* CreateTextureWithPixels(int width, int height, int format, TexturePixelFill fill, bool mipmaps);

namespace GUIClipTexture
{
// The 16 x 16 alpha texture, opaque inside a one-texel transparent border and
// clamped, made once a device and set as the global "_GUIClipTexture".
void Initialize();
Texture2D* Get();
} // namespace GUIClipTexture

namespace GUI
{
// Materials of the built-in shaders "Internal-GUITextureBlit.shader",
// "Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader" and
// "Internal-GUITexture.shader" (the GUI elements'), made once a device (hidden); null
// when the shader is missing.
Qorta::Material* GetBlitMaterial();
Qorta::Material* GetBlendMaterial();
Qorta::Material* GetClipTextMaterial();
Qorta::Material* GetGUITextureMaterial();
} // namespace GUI
