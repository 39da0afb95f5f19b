// The tables through which the object model reaches the modules above it: the
// player loop's hooks that the modules below the player fill, what the
// scripting bridge answers for script behaviours, the watcher of destroyed game
// objects and the list of statically linked modules.
#pragma once

#include "runtime/core/utility/Registration.h"

// The fixed points of the player loop's frame where modules below the player
// (physics, animation, navigation ...) put their per-frame passes: each module
// fills its hooks when it registers, and the player loop calls them; an empty
// hook is skipped. Slot numbers are fixed: modules and the loop agree on them.
enum PlayerLoopHookSlot
{
    kHookAnimatorFixedStepSecondHalf = 0, // each fixed step, after the physics simulation
    kHookAnimatorFrameSecondHalf = 1,     // frame update, after the legacy animation
    kHookAnimatorFrameFirstHalf = 2,      // frame update, after the coroutines of Update
    kHookAnimatorFixedStepFirstHalf = 3,  // each fixed step, after the fixed-update scripts
    kHookPhysicsSimulate = 4,             // each fixed step
    kHookPhysicsAfterSteps = 5,           // after the fixed steps
    kHookPhysicsStepWithoutTime = 6,      // when the time scale is (almost) 0
    kHookClothUpdate = 7,                 // when the frame renders and the device is usable
    kHookPhysicsBeforeSteps = 8,          // before the first fixed step of a frame
    kHookPhysics2DAfterSteps = 9,         // after the fixed steps
    kHookPhysics2DSimulate = 10,          // each fixed step, after slot 4
    kHookNavigationUpdate = 11,           // before the Update scripts
    kHookLegacyAnimationUnused = 12,      // never called by the loop
    kHookLegacyAnimationUpdate = 13,      // in each fixed step and in the frame update
    kHookAfterUpdateManager3 = 14,        // after the UpdateManager pass, third
    kHookAfterUpdateManager4 = 15,        // ... fourth
    kHookAfterCameras = 16,               // in RenderFrame, after the cameras
    kHookAfterTextMeshPrune = 17,         // after the cached text meshes are pruned
    kHookAfterUpdateManager1 = 18,        // after the UpdateManager pass, first
    kHookAfterUpdateManager2 = 19,        // ... second
    kHookAfterTimeUpdate = 20,            // right after the time update
    kPlayerLoopHookCount = 21,
};

typedef void (*PlayerLoopHook)();

struct PlayerLoopHooks
{
    PlayerLoopHook hooks[kPlayerLoopHookCount];
};

class Object;
class RectTransform;
struct Vector2f;
namespace Qorta
{
class Component;
class GameObject;
}

// What a rectangle transform asks of the modules above it. Empty: nothing is
// re-applied, and a sprite renderer beside it counts as one without a sprite.
struct RectTransformSlots
{
    // Asks scripts to re-apply the properties they drive on it.
    void (*SendReapplyDrivenProperties)(RectTransform& rect);
    // The sprite of a sprite renderer: false without one; else its size in
    // units and the lower corner of its local bounds.
    bool (*SpriteFit)(Qorta::Component& spriteRenderer, Vector2f& size, Vector2f& boundsMin);
};

// What the scripting bridge does for script behaviours. While empty, every
// behaviour's order is 0 and a cloned behaviour keeps the script it was made with.
struct ScriptBehaviourSlots
{
    // The behaviour's execution order (smaller runs first), read from its
    // script: the load queues awaken behaviours by it (ScriptExecutionOrderOf).
    int (*executionOrderOf)(Object* behaviour);
    // Gives a freshly made clone of a script behaviour the source's script,
    // before the source's data is copied into it.
    void (*adoptScriptForClone)(Object& clone, Object& source);
};

// Told of every game object about to be destroyed, before it is marked as
// being destroyed (InvokeGameObjectDestroyCallback); skipped while empty.
struct GameObjectDestroySlots
{
    void (*aboutToDestroy)(Qorta::GameObject& gameObject);
};

// The seven static modules live above this module (the player's
// StaticEngineModules.cpp); a program routes their registration here once at
// start-up (InstallEngineRegistrations), before the table is first used.
struct StaticEngineModuleRegistration
{
    void (*RegisterStaticEngineModules)();
};
