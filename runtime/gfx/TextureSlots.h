// The services the texture base calls whose owners join the engine later:
// the property entries of material property sheets, the procedural
// materials and the sprites. Each owner fills its slots; an empty slot is
// skipped, so textures work before their neighbours exist.
#pragma once

#include "runtime/core/utility/Registration.h"

class Texture;
struct TexturePropertyEntry;

// The property sheets' texture entries, each with a back link to the
// texture that it references and its index in the texture's entry list.
struct TexturePropertyEntrySlots
{
    // texture null clears the back link.
    void (*SetBackLink)(TexturePropertyEntry* entry, Texture* texture, int index);
    void (*SetMipBias)(TexturePropertyEntry* entry, float mipBias);
    void (*SetUVScale)(TexturePropertyEntry* entry, float x, float y);
};

// The procedural materials: they drop and re-render their own textures.
struct ProceduralMaterialSlots
{
    void (*ReloadProceduralTextures)(bool unload, bool reload);
};

// The sprites: their render data follows the textures' device copies.
struct SpriteSlots
{
    void (*MarkAllSpritesDirty)();
};

// Tests fill the slots with recorders and clear them after (assigning {}
// empties every slot of an area).
