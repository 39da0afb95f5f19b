// Binding a renderer's lightmap before it is drawn: the lightmap keywords,
// the three lightmap textures, their scale-and-offset and, when asked, the
// lightmap matrix.
#pragma once

struct Vector4f;
class LightmapSettings;

// Returns whether a lightmap was bound. Without one (an index of 255 or past
// the list, or an entry without its first texture) the OFF keywords are set
// and textures and vectors are left as they were.
bool SetupLightmaps(const LightmapSettings& settings, int lightmapIndex, const Vector4f& scaleOffset, bool setMatrix);
