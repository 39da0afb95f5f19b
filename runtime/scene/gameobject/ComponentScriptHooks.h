// What adding and destroying components ask of the scripting bridge: the
// script checks of behaviours, attaching a script to a new behaviour and the
// script components that depend on others. The bridge installs these; with
// none installed script behaviours pass every check and depend on nothing.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/ClassID.h"

#include <vector>

struct ScriptingClass; // a managed class, opaque here
class Object;
namespace Qorta
{
class GameObject;
class Component;
} // namespace Qorta

// One pending class of an add request: an engine class and, for a script
// behaviour, its managed class.
struct ComponentToAdd
{
    ClassID classID;
    ScriptingClass* scriptClass;
};
typedef std::vector<ComponentToAdd> ComponentsToAdd;

struct AddComponentLists
{
    ComponentsToAdd pending; // accepted so far, in acceptance order
    ComponentsToAdd toAdd;   // creation order: required classes before their requester
};

struct ComponentScriptHooks
{
    // The script checks of a behaviour with script class S (its state, single
    // inclusion, required components, recursing through `collect`); returns
    // 1 to accept, 0 with the error text set to refuse.
    int (*collectScriptRequirements)(Qorta::GameObject& gameObject, ScriptingClass* scriptClass, AddComponentLists& lists,
                                     EngineString& error,
                                     int (*collect)(Qorta::GameObject&, ClassID, ScriptingClass*, AddComponentLists&, EngineString&));
    // Gives a new behaviour its script (may run script code); false when the
    // component did not survive it.
    bool (*attachScript)(Qorta::Component& behaviour, ScriptingClass* scriptClass, EngineString& error);
    // For one behaviour of the game object: appends its script class name
    // followed by " (Script)" when its script requires the component that is
    // about to be removed and no other component could stand in for it.
    void (*appendScriptDependent)(Qorta::GameObject& gameObject, Qorta::Component& behaviour, Qorta::Component& removed,
                                  std::vector<EngineString>& dependents);
    // The managed class of a behaviour's script, null without one.
    ScriptingClass* (*scriptClassOf)(Qorta::Component& behaviour);
    // The behaviour's script name as the destroy message shows it.
    const char* (*scriptNameText)(Qorta::Component& behaviour);
    // Whether the behaviour was already told it is being destroyed.
    bool (*isBehaviourBeingDestroyed)(Qorta::Component& behaviour);
    // A script registered under a class name (adding by name), null when none.
    ScriptingClass* (*scriptClassForName)(const char* className);
};

// Null restores the defaults.
void SetComponentScriptHooks(const ComponentScriptHooks* hooks);
const ComponentScriptHooks& GetComponentScriptHooks();
