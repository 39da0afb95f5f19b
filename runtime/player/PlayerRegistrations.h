// The tables through which the player calls the services above it or not built yet: the player loop's
// per-frame services, the loading thread's and level loads' services, and the start-up and quit steps.
// Each owner fills its own table; an empty entry is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"

// The cursor manager's end at shut-down. Filled by its owner; an empty slot is skipped.
struct CursorManagerSlots
{
    void (*Destroy)();
};

// What the engine tells the shell's frame driving. The shell fills the slot
// when it starts; an empty slot is skipped, so the engine runs without a shell.
struct DisplayLinkSlots
{
    // The scripts' target frame rate as written (unclamped); the shell derives
    // the display link's interval from it.
    void (*FramerateChange)(int targetFrameRate);
};

// The immediate-mode GUI and its text-mesh cache as the player loop and the
// level loads use them. Filled by the GUI's owner; an empty slot is skipped
// (a query reads as "no").
struct GUISlots
{
    // GUIDispatcher: dispatches the frame's input events to the GUI scripts.
    void (*ProcessInputEvents)();
    // Whether the dispatch above used an event (the byte handed to the scripts'
    // mouse-event dispatcher).
    bool (*EventWasUsed)();
    // GUIDispatcher: the GUI draws over the cameras.
    void (*SendRepaint)();
    // GuiEventQueue: the frame's queued events are dropped at its end.
    void (*ClearEventQueue)();
    // Text meshes unused for a while are freed once a frame; all of them after
    // a replacing level load.
    void (*PruneCachedTextMeshes)();
    void (*ClearCachedTextMeshes)();
    // Start-up and shut-down.
    void (*CreateDispatcher)();
    void (*DestroyDispatcher)();
    // Gives the GUI styles the default font (none chosen: the builtin one).
    void (*SetDefaultFont)();
};

// The Game Center callback queue, drained by the player loop. Filled by the
// social platform when it joins; an empty slot is skipped.
struct GameCenterSlots
{
    // Delivers at most one queued completion callback.
    void (*DrainGameCenterCallbackQueue)();
};

// The hardware-statistics report: started with graphics, its pending request
// released at quit. Filled by its owner; empty slots are skipped.
struct HardwareStatsSlots
{
    void (*StartReport)();
    void (*ReleaseReport)();
};

// The touch, motion and input services in the player's life cycle and at the
// start of every display-link frame. Filled by their owners (touch input and
// the shell's motion sensors); empty slots are skipped.
struct InputStartupSlots
{
    // Graphics start-up.
    void (*StartMotionSensors)();
    void (*ResetInputState)();
    // Every frame, before the frame runs.
    void (*SampleDeviceMotion)();
    void (*AdvanceTouchFrame)();
    // Quit.
    void (*ShutdownInput)();
};

// The on-screen keyboard as scene changes need it. Filled by the keyboard
// bridge; an empty slot is skipped.
struct KeyboardSlots
{
    void (*HideOnScreenKeyboard)();
};

// The lightmap settings (a scene manager) as an additive load merges them.
// Empty until the lightmap settings fill them; while empty every list reads as
// empty, so nothing is merged or shifted.
class Object;

struct LightmapSettingsSlots
{
    int (*LightmapCount)(Object* settings);
    int (*LightmapsMode)(Object* settings);
    // Appends the loaded list to the current one, within the list's limit.
    void (*AppendLightmaps)(Object* current, Object* loaded);
};

// The particle systems and the legacy particle emitters, updated once a frame
// by the player loop (and after a replacing level load). Filled by their owner;
// an empty slot is skipped.
struct ParticleSlots
{
    // Starts the frame's particle-system updates (on the job scheduler).
    void (*ParticleSystemUpdateAll)();
    void (*ParticleSystemFinishUpdateAll)();
    void (*ParticleSystemWaitForUpdateJobs)();
    void (*ParticleEmitterUpdateAll)();
};

// The steps of the player's start-up code that a scene load hands over to:
// the whole replacement of the current scene (keep marking, destroying the old
// scene, recording the level, IntegrateReplacementLevel, the level-loaded
// message) and the post-load step that ends every replacing load.
class LoadedObjectQueues;

struct PlayerStartupSlots
{
    // Must call IntegrateReplacementLevel. While empty, a replacing load only
    // integrates its level (IntegrateReplacementLevel alone), so that its
    // objects are not lost.
    void (*ReplaceLevel)(const char* levelPath, LoadedObjectQueues& queues, int levelIndex);
    void (*PostLoadStep)();
};

// The renderer scene and the renderers' update list, as the player loop
// steps them once a frame. Filled by their owner; an empty slot is skipped.
struct RendererSceneSlots
{
    void (*BeginFrameUpdate)();
    void (*EndFrameUpdate)();
    // Renderers whose transforms or bounds changed this frame update their
    // scene entries.
    void (*ProcessUpdateList)();
};

// A renderer's lightmap index, as an additive load shifts it. Empty until
// renderers fill them; while empty no index is shifted.
class Object;

struct RendererSlots
{
    // The stored byte as a signed index: 255 reads as -1.
    int (*LightmapIndex)(Object* renderer);
    void (*SetLightmapIndex)(Object* renderer, int index);
};

// Screenshot capture: the shell's present step asks whether a script's
// request waits and, with the frame's colour target bound, captures it; quit
// waits for the file. Filled by its owner; an empty slot is skipped (no
// request ever waits).
struct ScreenshotSlots
{
    bool (*IsScreenshotPending)();
    // Reads the bound colour target for the pending request and consumes it.
    void (*CapturePendingScreenshot)();
    // Blocks until the screenshot being written to disk is done.
    void (*WaitForScreenshotWriter)();
};

// Shaders and materials as the player loop uses them. Filled by their owner;
// an empty slot is skipped.
struct ShaderSlots
{
    // Once a frame: shaders whose programs are missing switch to their fallbacks.
    void (*FallbackShadersWithMissingPrograms)();
    // Start-up and shut-down (the global sheet and the name tables are the
    // gfx module's: Tintwork::InitializeModule and CleanupModule).
    // Loads the shader drawn where a shader cannot run.
    void (*LoadErrorShader)();
    // Empties the list of globally cached shader state before every object goes.
    void (*ClearGlobalCache)();
    // Every live material drops its cached property sheet and rebuilds it on next use.
    void (*ResetMaterialPropertySheets)();
};

// Skinned mesh renderers: the frame's skinning, run by the player loop while
// the device is usable. Filled by the renderers' owner; an empty slot is skipped.
struct SkinningSlots
{
    // The loop passes (true, null): wait for the skinning jobs, no fence given.
    void (*UpdateAllSkinning)(bool waitForJobs, void* fence);
};

// The procedural-material system as the loading thread sees it. The system
// exists while its owner keeps these slots filled; each empty slot is skipped.
struct LoadProgress;

struct SubstanceSystemSlots
{
    // Loading thread: jobs queued from now on belong to the new load.
    void (*IncrementLoadingGeneration)();
    // Main thread.
    bool (*IsIdleForCurrentLoad)();
    void (*Update)(bool force);
    // Loading thread: returns when the current load's jobs are done.
    void (*WaitForCurrentLoad)(LoadProgress* progress);
};

// The pool of temporary render textures, aged once a frame by the player loop
// (and emptied of unused ones after a replacing level load). Filled by the
// pool's owner while the pool exists; an empty slot is skipped.
struct TempRenderTexturePoolSlots
{
    // Advances the pool's frame stamp and destroys pooled textures idle for
    // more than that many frames.
    void (*ReleaseOld)(int frames);
    // Start-up and shut-down.
    void (*Create)();
    void (*Destroy)();
    // Releases every pooled texture, in use or not.
    void (*ReleaseAll)();
};

// The graphics device layer's upload of textures whose images the loading
// thread read. Empty until the device layer fills it; an empty slot is skipped.
struct TextureUploadSlots
{
    void (*UploadTexturesReadOnLoadingThread)();
};

// The collection of unreferenced assets, run by the unload operation on the
// main thread. Empty until its owner fills it; an empty slot is skipped.
struct UnloadUnusedAssetsSlots
{
    void (*UnloadUnusedAssets)(bool followManagedReferences);
};
