// TextureIdMap: texture ID -> the back end's native texture name. Values are
// pointer-sized because a back end may keep object pointers there. Not to be
// confused with the texture code's map from texture ID to Texture object.
// One map for the process, used from the rendering thread only.
#pragma once

#include <cstdint>

namespace TextureIdMap
{
// Sets the map up once; later calls do nothing.
void Initialize();
// 0 when the ID has no native name.
intptr_t Find(int textureID);
// Inserts the pair, or replaces the stored name.
void Update(int textureID, intptr_t nativeName);
void Remove(int textureID);
} // namespace TextureIdMap
