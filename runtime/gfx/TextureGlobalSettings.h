// The process-wide texture state: the master texture limit (top mip levels
// left out on upload), the anisotropic filtering mode with its limits, and
// the reload of every texture's device copy, and whether scripts may read
// the screen back.
#pragma once

int MasterTextureLimit();
// Nothing when unchanged; with reload, every texture but the procedural ones
// drops and restores its device copy, then procedural textures re-render and
// sprites are marked for a rebuild.
void SetMasterTextureLimit(int limit, bool reload);
// In instance-ID order, procedural textures skipped: unload drops the device
// copy (with force) and unlinks the property entries; reload restores it.
void ReloadAllTextures(bool unload, bool reload, bool force);

enum AnisotropicFilteringMode
{
    kAnisotropicDisable = 0,
    kAnisotropicEnable = 1,
    kAnisotropicForceEnable = 2,
};
void SetAnisotropicFilteringMode(int mode);
int ReadAnisotropicFilteringMode();
// Stores the mode and sets the effective limits from it when it changed or
// force is set, then pushes every texture's sampling settings.
void ApplyAnisotropicFilteringMode(int mode, bool force);
// The pair that mode 2 enforces and the maximum of mode 1.
void ReadForcedAnisotropyLimits(int& minimum, int& maximum);
// Out-of-range values are logged and still stored.
void SetEffectiveAnisotropyLimits(int minimum, int maximum);
void ReadEffectiveAnisotropyLimits(int& minimum, int& maximum);
// Whether the device takes sizes that are not powers of two (mip-mapped use
// needs full support).
bool HasNPOTSupport(bool mipMapped);

// Starts set; cleared once an image came from a source that did not allow
// reading it back, after which scripts may no longer read the screen.
bool ScreenReadAllowed();
void SetScreenReadAllowed(bool allowed);
