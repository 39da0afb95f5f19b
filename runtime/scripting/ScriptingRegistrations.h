// The tables through which the scripting bridge and script behaviours call the modules above them or
// not built yet. Each owner fills its own table; an empty entry is skipped.
#pragma once

#include "runtime/core/utility/Registration.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"
#include "runtime/scripting/ScriptingTypes.h"

// What script behaviours ask of modules that are not built yet: the GUI
// dispatcher, the cameras, the audio and physics interfaces, the script-field
// serialization, the property binding of animation and the coroutines. Each
// owner fills its own record; an empty slot is skipped, so a behaviour then
// simply gets no such call.
class AsyncOperation;
class MonoBehaviour;
class Object;
class MonoScriptCache;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class ReferenceRemapTransfer;
class LayoutTransfer;
namespace Qorta
{
class Component;
}

// The GUI dispatcher: its behaviour list and one script's event frame. The
// state is the behaviour's per-script control state, made by beginEvent on
// first use (remembering the behaviour's instance ID) and freed by freeState
// with the behaviour, whose instance ID the GUI then forgets.
struct ScriptGUISlots
{
    void (*linkBehaviour)(BehaviourListNode& node);
    void (*beginEvent)(void*& controlState, int ownerInstanceID);
    // The event ends normally, or (fromException) the clip state is recomputed first.
    void (*endEvent)(void* controlState, bool fromException);
    void (*freeState)(void* controlState);
    int (*currentEventType)();
};

typedef void (*RenderImageCallback)(MonoBehaviour& behaviour, Object* source, Object* destination);

// The camera render driver: its OnRenderObject list and a camera's image filters.
struct ScriptCameraSlots
{
    void (*appendRenderObject)(BehaviourListNode& node);
    void (*addImageFilter)(Qorta::Component& camera, MonoBehaviour& behaviour, RenderImageCallback callback,
                           bool transformsToLDR, bool opaque);
    void (*removeImageFilter)(Qorta::Component& camera, MonoBehaviour& behaviour, RenderImageCallback callback);
};

// The audio interface: a custom filter that runs the script's OnAudioFilterRead.
struct ScriptAudioSlots
{
    void* (*createCustomFilter)(MonoBehaviour& behaviour);
    void (*setBypass)(void* filter, bool bypass);
    void (*releaseFilter)(void* filter);
    // The behaviour's filter was just made: its game object's playing source
    // and listener take it into their chains.
    void (*hangCustomFilter)(MonoBehaviour& behaviour);
};

// The physics interfaces: a collision record as the script's argument.
struct ScriptPhysicsSlots
{
    MonoObject* (*collisionToScripting)(const void* record);
    MonoObject* (*collision2DToScripting)(const void* record);
};

// The script-field serialization: the fields of the instance after the
// behaviour's own, in each of the four passes.
struct ScriptFieldTransferSlots
{
    void (*write)(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
    void (*read)(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
    void (*remap)(ReferenceRemapTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
    void (*layout)(LayoutTransfer& transfer, MonoObject* instance, MonoClass* klass, MonoScriptCache* cache);
};

// The coroutines: a method's result that is an enumerator runs as one.
struct ScriptCoroutineSlots
{
    // The coroutine record, or null when the result is no enumerator.
    void* (*startIfEnumerator)(MonoBehaviour& behaviour, MonoObject* result, MonoMethod* method);
    void (*stopAll)(MonoBehaviour& behaviour);
};

// What the native side asks of script behaviours before they exist in this
// engine: a call of a script method by name on one component. The script
// behaviour code fills the slots; while they are empty no component has a
// script, so nothing receives a message sent by name.
class Object;
namespace Qorta
{
class Component;
}

struct MonoBehaviourSlots
{
    // When the component is a script whose class has a method of that name:
    // calls it with the argument (an enumerator result starts a coroutine, a
    // managed exception is logged) and answers true. False for any other
    // component or a script without the method.
    bool (*callMethodByName)(Qorta::Component& component, const char* methodName, MonoObject* argument);
    // Whether a script behaviour runs the builtin "Terrain" script (from the
    // builtin resources); while empty no behaviour is told to shift its
    // lightmap index.
    bool (*RunsBuiltinTerrainScript)(Object* behaviour);
    // The script the built-in resources keep under a name (the engine adds
    // some behaviours of its own by that name rather than by their class's),
    // null when there is none; while empty, adding by name finds only scripts
    // whose class has the name.
    Object* (*BuiltinScriptNamed)(const char* name);
};

// What the engine needs of the user-authorization requests before they are
// built: finishing the pending request once its last answer came in. Filled
// by the authorization code; skipped while empty.
struct UserAuthorizationSlots
{
    // Completes the pending request (the scripts see its result).
    void (*finishUserAuthorization)();
};

// The engine's internal calls are the bindings' (above this module): a
// program fills this table before it starts the runtime (the bindings'
// InstallInternalCallTable), and the start-up registers them.
struct ScriptingRuntimeRegistration
{
    void (*RegisterInternalCalls)();
};

// What the owners of web requests and asynchronous operations give the
// coroutines: an empty slot means no yielded object is of that kind.
struct CoroutineYieldSlots
{
    // The yielded object is a web request object: its native request, which
    // may be null (then the coroutine is left without a resumption).
    bool (*isRequest)(MonoObject* yielded, void** request);
    // Calls callback(owner, userData) once on the first delayed-call pass
    // after the request finished, then cleanup(userData).
    void (*waitForRequest)(void* request, DelayedCallback callback, Object* owner, void* userData,
                           DelayedCallCleanup cleanup);
    // The delayed callback the completion poll schedules, so that stopping
    // every coroutine of a behaviour also drops its poll registrations.
    DelayedCallback requestPollCallback;
    // The userData that waitForRequest was given, from the user data of one
    // of its poll registrations: stopping one coroutine drops its own waits.
    void* (*requestWaiterOf)(void* pollUserData);
    // The native operation behind a yielded asynchronous operation, or null.
    AsyncOperation* (*asyncOperationOf)(MonoObject* yielded);
};

// What the script-field serialization gives the caches: how to free the
// command lists that a cache owns. While empty, no cache ever holds any.
struct ScriptFieldCommandSlots
{
    void (*destroyCommands)(void* commands);
};
