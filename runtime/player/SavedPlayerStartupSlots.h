// The slot records that InstallPlayerStartupSlots fills, kept when made and put
// back when destroyed: a caller that installs them for a while (a test, a tool)
// leaves the process as it found it, also when it stops early.
#pragma once

#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/settings/SettingsRegistrations.h"

struct SavedPlayerStartupSlots
{
    const PlayerStartupSlots startup = Registered<PlayerStartupSlots>();
    const RenderPluginSlots plugins = Registered<RenderPluginSlots>();
    const UnloadUnusedAssetsSlots unload = Registered<UnloadUnusedAssetsSlots>();
    const CursorSlots cursor = Registered<CursorSlots>();
    const CursorManagerSlots cursorManager = Registered<CursorManagerSlots>();
    const ParticleSlots particles = Registered<ParticleSlots>();
    const MonoBehaviourSlots behaviours = Registered<MonoBehaviourSlots>();

    SavedPlayerStartupSlots() = default;
    SavedPlayerStartupSlots(const SavedPlayerStartupSlots&) = delete;
    SavedPlayerStartupSlots& operator=(const SavedPlayerStartupSlots&) = delete;
    ~SavedPlayerStartupSlots()
    {
        Registered<PlayerStartupSlots>() = startup;
        Registered<RenderPluginSlots>() = plugins;
        Registered<UnloadUnusedAssetsSlots>() = unload;
        Registered<CursorSlots>() = cursor;
        Registered<CursorManagerSlots>() = cursorManager;
        Registered<ParticleSlots>() = particles;
        Registered<MonoBehaviourSlots>() = behaviours;
    }
};
