// The services that the player and quality settings push their values into,
// whose owners join the engine later: each is a named slot that its owner
// fills and clears. An empty slot is skipped (a query reads as "no"), so the
// settings load and apply on a player that does not have the service yet.
#pragma once

#include "runtime/core/utility/Registration.h"

class Texture2D;

// The graphics device layer: global texture state and what the device can do.
struct GfxDeviceSlots
{
    void (*SetAnisotropicFilteringMode)(int mode);
    // reloadTextures re-uploads the textures that exist already at the new limit.
    void (*SetMasterTextureLimit)(int limit, bool reloadTextures);
    // Set by the OpenGL ES back end from "GL_EXT_sRGB" or "GL_NV_sRGB_formats".
    bool (*HasSRGBTextureSupport)();
    bool (*HasCurrentGfxDevice)();
};

// The LOD manager; its owner fills the slots while the manager exists.
struct LODManagerSlots
{
    void (*SetLODBias)(float bias);
    void (*SetMaximumLODLevel)(int level);
};

// A screen mode: width, height, full-screen (0 or 1) and refresh rate. In a
// pending request every member that was not asked for is -1.
struct ScreenModeRequest
{
    int width;
    int height;
    int fullScreen;
    int refreshRate;
};

// The screen manager.
struct ScreenManagerSlots
{
    ScreenModeRequest (*PendingRequest)();
    // The current width, height, full-screen state and the current resolution's refresh rate.
    ScreenModeRequest (*CurrentMode)();
    void (*RequestResolution)(int width, int height, bool fullScreen, int refreshRate);
};

// The cursor state, and the texture lookup that stands in for resolving a
// texture reference until textures are part of the engine.
struct CursorSlots
{
    // The live texture of an instance ID, null when it names none.
    Texture2D* (*ResolveTexture2D)(int instanceID);
    // A null texture leaves the cursor state unchanged.
    void (*SetDefaultCursor)(Texture2D* texture, float hotspotX, float hotspotY);
};

// Each owner sets its own slots; tests fill them with recorders and clear
// them after (assigning {} empties every slot of an area).
