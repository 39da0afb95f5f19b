// Storage of the texture base's neighbour slots.
#include "runtime/gfx/TextureSlots.h"

namespace
{
TexturePropertyEntrySlots gTexturePropertyEntrySlots{};
ProceduralMaterialSlots gProceduralMaterialSlots{};
SpriteSlots gSpriteSlots{};
} // namespace

TexturePropertyEntrySlots& GetTexturePropertyEntrySlots() { return gTexturePropertyEntrySlots; }
ProceduralMaterialSlots& GetProceduralMaterialSlots() { return gProceduralMaterialSlots; }
SpriteSlots& GetSpriteSlots() { return gSpriteSlots; }
