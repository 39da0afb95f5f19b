// Resources are found lazily and kept by instance ID, so a destroyed one is
// looked up again.
#include "runtime/gui/IMGUI/GUIResources.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextRegistrations.h"

namespace
{
int g_DefaultFontID = 0;
int g_BuiltinFontID = 0;
int g_BuiltinSkinIDs[GUIUtility::kBuiltinSkinCount] = {0, 0, 0};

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
    if (font == nullptr)
        font = LoadBuiltinArial();
    g_DefaultFontID = font != nullptr ? font->GetInstanceID() : 0;
}

Font* GUIStyle::GetDefaultFont() { return FontOf(g_DefaultFontID); }

Font* GUIStyle::GetBuiltinFont()
{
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
    Object* skin = g_BuiltinSkinIDs[0] != 0 ? Object::InstanceIDToObjectNoLock(g_BuiltinSkinIDs[0]) : nullptr;
    if (skin == nullptr)
    {
        Object* (*load)() = Registered<GUIResourceSlots>().LoadBuiltinSkin;
        skin = load != nullptr ? load() : nullptr;
        g_BuiltinSkinIDs[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    const int id = g_BuiltinSkinIDs[index];
    return id != 0 ? Object::InstanceIDToObjectNoLock(id) : nullptr;
}

Object* GUIUtility::GetDefaultSkin() { return GetBuiltinSkin(0); }
