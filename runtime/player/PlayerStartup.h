// The player's start-up and shut-down: the engine brought up without and then
// with graphics from a Data folder, the first scene loaded, the player's pause,
// focus and background states, scene replacement with the keep list, the
// level file names, the quit sequence and the destruction of every object.
// Everything here runs on the main thread.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/time/PlayerPause.h"

#include <string_view>
#include <vector>

class LoadedObjectQueues;
class Object;

// The version and revision the engine reports at graphics start-up.
const char* EngineVersionText();

// Start-up, in the order the shell calls it.
bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& bundlePath);
bool InitializeEngine();
bool PlayerInitEngineGraphics();
bool InitializeEngineGraphics();
void PlayerLoadFirstScene();
bool IsEngineGraphicsInitialized();

// The start-up orientation: the allowed auto-rotation orientations from the
// player settings, then the default orientation (4 asks for automatic
// rotation; 0-3 for the orientations 1, 2, 4, 3).
void ApplyStartupScreenOrientation();

// Pause state (read through runtime/scene/time/PlayerPause.h); this sends
// the pause and focus messages.
void SetPlayerPause(int state);
// Running, and the focus gate computed again on the next focus change: the
// state of a new run (engine start-up resets it; after clean-up the player
// stays paused).
void ResetPlayerState();
void SetPlayerFocus(bool focus);
bool GetRunInBackground();
void SetRunInBackground(bool run);

// Quit. RequestQuit asks the scripts; a non-forced quit that a script
// cancelled returns false and leaves the player running.
bool PlayerRequestQuit(bool force);
bool PlayerQuit(bool fullCleanup, bool force);
void CleanupEngine();
void DestroyAllObjectsAtQuit();

// Scene replacement, called when a replacing scene load is activated, and the
// post-load step that IntegrateReplacementLevel runs.
void ReplaceLevel(int levelIndex, const char* levelPath, LoadedObjectQueues& queues);
void AfterReplacementLevelLoaded();
// Hands both to the scene loads (and the plug-in events to the device); engine
// start-up does it, clean-up takes them back.
void InstallPlayerStartupSlots();

// Level file names for a load by name (index -1) or by index. False (with the
// error logged) for a level that is neither a bundle scene nor in the build.
bool ResolveLevelFiles(const EngineString& levelName, int levelIndex, EngineString& levelPath,
                       EngineString& sharedAssetsPath, int& resolvedIndex);
bool HasBundleLevel(const EngineString& levelName);

// The keep list: objects that survive scene replacement.
void KeepObjectOnLoad(Object& object);
// The keep list's instance IDs; entries of destroyed objects stay until the next scene replacement.
std::vector<int> KeptObjectIDs();
int GetLoadedLevelIndex();
EngineString GetLoadedLevelName();
int GetLevelCount();
bool IsLoadingLevel();
// Forgets the loaded level and the keep list (start-up state: index -1).
void ResetLoadedLevelState(int levelIndex);

// Registered native rendering plug-ins' render events.
void DispatchNativeRenderPluginEvent(int eventID);
// The pause between two polls of a waiting load.
void SleepBetweenLoadingPolls();
