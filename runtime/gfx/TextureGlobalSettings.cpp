// Process-wide texture state: master texture limit, anisotropic filtering
// and reloading every texture.
#include "runtime/gfx/TextureGlobalSettings.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/Texture.h"

#include <vector>

namespace
{
// Keeps one set of texture settings for the process and makes existing textures follow a change.
// Setters that reach textures store the new value first and then walk a freshly gathered list, so
// a texture reading the state during its reload or push finds the new value. Anisotropy is held as
// two pairs: the configured limits, and the limits in force, which are derived from the first pair
// whenever a mode is applied. The reload loops pass over procedural textures, which are handed to
// their owner through a slot afterwards.
const int kDefaultForcedMinAniso = 9;
const int kDefaultMaxAniso = 16;

int gMasterTextureLimit = 0;
bool gScreenReadAllowed = true;

struct AnisotropySettings
{
    int forcedMinimum = kDefaultForcedMinAniso;
    int maximum = kDefaultMaxAniso;
    int mode = kAnisotropicEnable;
    int userMinimum = 1;
    int userMaximum = kDefaultMaxAniso;
} gAniso;

std::vector<Texture*> AllTextures()
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjectPointers(kClassTexture, &objects, 1);
    std::vector<Texture*> textures;
    textures.reserve(objects.size());
    for (Object* object : objects)
        textures.push_back(static_cast<Texture*>(object));
    return textures;
}

bool IsProcedural(const Texture* texture) { return texture->IsDerivedFrom(kClassProceduralTexture); }

void ReloadNeighbours(bool unload, bool reload)
{
    if (auto procedural = Registered<ProceduralMaterialSlots>().ReloadProceduralTextures)
        procedural(unload, reload);
    if (auto sprites = Registered<SpriteSlots>().MarkAllSpritesDirty)
        sprites();
}
} // namespace

int MasterTextureLimit() { return gMasterTextureLimit; }

void SetMasterTextureLimit(int limit, bool reload)
{
    if (limit == gMasterTextureLimit)
        return;
    gMasterTextureLimit = limit;
    if (!reload)
        return;
    for (Texture* texture : AllTextures())
    {
        if (IsProcedural(texture))
            continue;
        texture->DropDeviceCopy(false);
        texture->RestoreDeviceCopy();
    }
    ReloadNeighbours(true, true);
}

void ReloadAllTextures(bool unload, bool reload, bool force)
{
    for (Texture* texture : AllTextures())
    {
        if (IsProcedural(texture))
            continue;
        if (unload)
        {
            texture->DropDeviceCopy(force);
            texture->UnlinkAllPropertyEntries();
        }
        if (reload)
            texture->RestoreDeviceCopy();
    }
    ReloadNeighbours(unload, reload);
}

void SetAnisotropicFilteringMode(int mode) { ApplyAnisotropicFilteringMode(mode, false); }

int ReadAnisotropicFilteringMode() { return gAniso.mode; }

void ApplyAnisotropicFilteringMode(int mode, bool force)
{
    if (mode == gAniso.mode && !force)
        return;
    gAniso.mode = mode;
    switch (mode)
    {
    // With the default limits, a texture asking for 2 is raised to 9 in this mode and keeps its 2
    // under kAnisotropicEnable.
    case kAnisotropicForceEnable:
        gAniso.userMinimum = gAniso.forcedMinimum, gAniso.userMaximum = gAniso.maximum;
        break;
    case kAnisotropicEnable:
        gAniso.userMinimum = 1, gAniso.userMaximum = gAniso.maximum;
        break;
    // kAnisotropicDisable and any unlisted number end here; both limits become 1, so no texture
    // gets more than 1.
    default:
        gAniso.userMinimum = 1, gAniso.userMaximum = 1;
        break;
    }
    for (Texture* texture : AllTextures())
        texture->PushSamplingSettings();
}

void Texture::SetGlobalAnisotropicFilteringLimits(int minimum, int maximum)
{
    // Each -1 is resolved on its own and before the comparison below, so (4, -1) means 4 and 16,
    // and repeating that call returns early.
    if (minimum == -1)
        minimum = kDefaultForcedMinAniso;
    if (maximum == -1)
        maximum = kDefaultMaxAniso;
    if (minimum == gAniso.forcedMinimum && maximum == gAniso.maximum)
        return;
    gAniso.forcedMinimum = minimum;
    gAniso.maximum = maximum;
    // The mode itself has not changed, so without force the call would return early and the limits
    // in force would stay at the old pair.
    ApplyAnisotropicFilteringMode(gAniso.mode, true);
}

void ReadForcedAnisotropyLimits(int& minimum, int& maximum)
{
    minimum = gAniso.forcedMinimum;
    maximum = gAniso.maximum;
}

// Replaces only the pair in force; the configured pair is untouched, and the next applied mode
// overwrites what is stored here.
void SetEffectiveAnisotropyLimits(int minimum, int maximum)
{
    gAniso.userMinimum = minimum;
    gAniso.userMaximum = maximum;
    if (minimum <= 0)
        LogString(kLogModeError, "gUserMinAniso < 1");
    if (maximum > 16)
        LogString(kLogModeError, "gUserMaxAniso > 16");
}

void ReadEffectiveAnisotropyLimits(int& minimum, int& maximum)
{
    minimum = gAniso.userMinimum;
    maximum = gAniso.userMaximum;
}

bool HasNPOTSupport(bool mipMapped)
{
    const int level = GetGfxCaps().npotLevel;
    // Level 1 is enough only without mip maps; a level other than 1 or 2 gives false for both
    // uses.
    return mipMapped ? level == 2 : (level == 1 || level == 2);
}

bool ScreenReadAllowed() { return gScreenReadAllowed; }

void SetScreenReadAllowed(bool allowed) { gScreenReadAllowed = allowed; }
