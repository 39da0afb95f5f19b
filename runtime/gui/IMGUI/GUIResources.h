// The GUI's shared resources that live for the whole run: the default GUI
// font, the built-in font and the built-in skins. The skin comes from the
// player's built-in resources, asked through GUIResourceSlots.
#pragma once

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
