// Resources are found lazily and kept by instance ID, so a destroyed one is
// looked up again. The clip texture and the materials are made for the
// current device and go with it.
#include "runtime/gui/IMGUI/GUIResources.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/TextureFormat.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/scene/object/Object.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextRegistrations.h"

#include <initializer_list>

namespace
{
// Keeps the GUI's shared objects in globals and re-checks them at each use, so an object destroyed
// elsewhere reads as null instead of leaving a dangling pointer. Fonts and the skin come through
// slots that may be empty, and their getters return null then. The four material getters share
// MaterialFor, which first makes sure the clip texture exists and then builds a material from a
// shader. Making a texture or material also registers ReleaseDeviceResources; once that has run,
// the next material request builds both anew.
int g_DefaultFontID = 0;
int g_BuiltinFontID = 0;
int g_BuiltinSkinIDs[GUIUtility::kBuiltinSkinCount] = {0, 0, 0};

// ID 0 means none and skips the lookup. The class check guards the cast: an ID that now belongs to
// some other kind of object gives null.
Font* FontOf(int instanceID)
{
    Object* object = instanceID != 0 ? Object::InstanceIDToObjectNoLock(instanceID) : nullptr;
    return object != nullptr && object->DynamicClassID() == kClassFont ? static_cast<Font*>(object) : nullptr;
}

Font* LoadBuiltinArial()
{
    Object* (*builtin)() = Registered<TextSlots>().GetBuiltinFont;
    Object* object = builtin != nullptr ? builtin() : nullptr;
    return object != nullptr && object->DynamicClassID() == kClassFont ? static_cast<Font*>(object) : nullptr;
}
} // namespace

void GUIStyle::SetDefaultFont(Font* font)
{
    // Null asks for the built-in font. If that fails too, the ID becomes 0 and GetDefaultFont
    // returns null until a font is set.
    if (font == nullptr)
        font = LoadBuiltinArial();
    g_DefaultFontID = font != nullptr ? font->GetInstanceID() : 0;
}

Font* GUIStyle::GetDefaultFont() { return FontOf(g_DefaultFontID); }

Font* GUIStyle::GetBuiltinFont()
{
    // A failed load leaves the ID at 0, so each later call tries the load again and logs again.
    if (Font* cached = FontOf(g_BuiltinFontID))
        return cached;
    Font* font = LoadBuiltinArial();
    g_BuiltinFontID = font != nullptr ? font->GetInstanceID() : 0;
    if (font == nullptr)
        LogString(kLogModeMessage, "Couldn't load default font or font material!");
    return font;
}

Object* GUIUtility::GetBuiltinSkin(int index)
{
    // Only indices of the table: a script's number never reads past it.
    if (index < 0 || index >= kBuiltinSkinCount)
        return nullptr;
    // Entry 0 is checked whatever index was asked for. Asking for index 2 therefore loads the skin
    // as well, yet returns null, because the ID of entry 2 stays 0.
    Object* skin = g_BuiltinSkinIDs[0] != 0 ? Object::InstanceIDToObjectNoLock(g_BuiltinSkinIDs[0]) : nullptr;
    if (skin == nullptr)
    {
        Object* (*load)() = Registered<GUIResourceSlots>().LoadBuiltinSkin;
        skin = load != nullptr ? load() : nullptr;
        g_BuiltinSkinIDs[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    // Read only now, as the load above may just have written entry 0.
    const int id = g_BuiltinSkinIDs[index];
    return id != 0 ? Object::InstanceIDToObjectNoLock(id) : nullptr;
}

Object* GUIUtility::GetDefaultSkin() { return GetBuiltinSkin(0); }

namespace
{
const int kHiddenResourceFlags = 13;

// An object kept by instance ID and address: a destroyed one, or an ID that a
// later object took, reads as none.
struct KeptObject
{
    int id = 0;
    Object* object = nullptr;

    // The stored address is only compared, never followed, so a stale one does no damage here.
    Object* Get() const { return id != 0 && Object::InstanceIDToObjectNoLock(id) == object ? object : nullptr; }
    void Keep(Object* kept)
    {
        object = kept;
        id = kept != nullptr ? kept->GetInstanceID() : 0;
    }
};
KeptObject g_ClipTexture;
// The materials of GetBlitMaterial, GetBlendMaterial, GetGUITextureMaterial and GetClipTextMaterial.
KeptObject g_BlitMaterial, g_BlendMaterial, g_GUITextureMaterial, g_ClipTextMaterial;

// A device's replacement or removal: the texture and materials made for it
// go, and the global sheet no longer names the texture. Made again on next use.
void ReleaseDeviceResources()
{
    // The sheet lets go of the texture before the loop destroys it; in the other order it would
    // name a destroyed object for a while.
    if (g_ClipTexture.Get() != nullptr)
        if (Tintwork::PropertySheet* global = Tintwork::GlobalPropertySheet())
            global->SetTextureProperty(FastPropertyName("_GUIClipTexture"), nullptr);
    for (KeptObject* kept : {&g_ClipTexture, &g_BlitMaterial, &g_BlendMaterial, &g_GUITextureMaterial, &g_ClipTextMaterial})
    {
        // Get gives null for an object already destroyed elsewhere, so nothing is destroyed twice;
        // the record is emptied either way.
        if (Object* object = kept->Get())
            DestroyObjectNoChecks(object);
        kept->Keep(nullptr);
    }
}

// A plain assignment of the same function, so it can be repeated after every creation.
void FollowTheDevice()
{
    Registered<DeviceBoundResourceSlots>().ReleaseGUIResources = ReleaseDeviceResources;
}

// Writes a single byte, so it fits only formats of one byte per pixel. At 16 x 16, rows and
// columns 0 and 15 get 0, and 1 to 14 get 255.
void FillClipTexel(Texture2D&, uint8_t* pixel, int x, int y, int width, int height)
{
    *pixel = x != 0 && y != 0 && x != width - 1 && y != height - 1 ? 255 : 0;
}

Qorta::Material* MaterialFor(KeptObject& cached, const char* shaderName)
{
    // The cast holds because the records passed in are filled only by the Keep below.
    if (Object* kept = cached.Get())
        return static_cast<Qorta::Material*>(kept);
    GUIClipTexture::Initialize();
    Shader* (*find)(const char*) = GetShaderAssetHooks().findBuiltinShader;
    Shader* shader = find != nullptr ? find(shaderName) : nullptr;
    // A missing shader is not remembered, so the next call looks for it again.
    if (shader == nullptr)
        return nullptr;
    Qorta::Material* material = Qorta::Material::CreateWithShader(shader, kHiddenResourceFlags);
    cached.Keep(material);
    FollowTheDevice();
    return material;
}
} // namespace

Texture2D* CreateTextureWithPixels(int width, int height, int format, TexturePixelFill fill, bool mipmaps)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    texture->ApplyHideFlags(kHiddenResourceFlags);
    // On failure the caller still gets the texture object, not null, but without the fill or the
    // upload.
    if (!texture->ResetFormatAndSize(width, height, (TextureFormat)format, mipmaps ? kTexture2DMipMaps : 0, 1, 0))
        return texture;
    uint8_t* pixel = texture->GetRawImageData();
    // The pointer moves on by this much per pixel with no gap between rows, so the fill relies on
    // tightly packed rows.
    const int bytes = BytesPerPixelForFormat((TextureFormat)format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += bytes)
            fill(*texture, pixel, x, y, width, height);
    texture->Apply(mipmaps, false);
    return texture;
}

void GUIClipTexture::Initialize()
{
    // Makes repeated calls cheap. After a release or an outside destruction Get is null, and a new
    // texture is made.
    if (Get() != nullptr)
        return;
    Texture2D* texture = CreateTextureWithPixels(16, 16, kTexFormatAlpha8, FillClipTexel, false);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    g_ClipTexture.Keep(texture);
    FollowTheDevice();
    // Shaders read it through the global sheet (absent in tools without shaders).
    if (Tintwork::PropertySheet* global = Tintwork::GlobalPropertySheet())
    {
        Tintwork::PropertySheet::TextureProperty& property =
            global->SetTextureProperty(FastPropertyName("_GUIClipTexture"), texture);
        if (property.entry != nullptr)
            property.entry->SetTexGenMode(3);
    }
}

// Never makes the texture: null before Initialize and after a release.
Texture2D* GUIClipTexture::Get() { return static_cast<Texture2D*>(g_ClipTexture.Get()); }

Qorta::Material* GUI::GetBlitMaterial()
{
    return MaterialFor(g_BlitMaterial, "Internal-GUITextureBlit.shader");
}

Qorta::Material* GUI::GetBlendMaterial()
{
    return MaterialFor(g_BlendMaterial, "Internal-GUITextureClip.shader");
}

Qorta::Material* GUI::GetGUITextureMaterial()
{
    return MaterialFor(g_GUITextureMaterial, "Internal-GUITexture.shader");
}

Qorta::Material* GUI::GetClipTextMaterial()
{
    return MaterialFor(g_ClipTextMaterial, "Internal-GUITextureClipText.shader");
}
