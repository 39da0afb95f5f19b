// Adding components at run time: the requirement, conflict and inclusion
// checks over the whole requirement closure, then creation of the collected
// components (required ones first), and new game objects by component names.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/gameobject/ComponentScriptHooks.h"

namespace Qorta
{
class Component;
class GameObject;
} // namespace Qorta

// The engine's add-component path; error may be null.
Qorta::Component* AddComponentByClassID(Qorta::GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass,
                                        EngineString* error);

// 1 accepts (the lists hold what to create), 0 refuses with the error set.
int CollectComponentsToAdd(Qorta::GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass,
                           AddComponentLists& lists, EngineString& error);
Qorta::Component* AddComponentAndRequired(Qorta::GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass,
                                          EngineString& error);
Qorta::Component* AddComponentWithScript(Qorta::GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass,
                                         EngineString& error);
Qorta::Component* AddComponentUnchecked(Qorta::GameObject& gameObject, ClassID classID, ScriptingClass* scriptClass,
                                        EngineString& error);
// A class name, optionally with the "QortaEngine." prefix, or a script's class name.
Qorta::Component* AddComponentByName(Qorta::GameObject& gameObject, const char* className, EngineString& error);
// Null-terminated list of names; each failure is logged.
void AddComponentsByNames(Qorta::GameObject& gameObject, const char* const* names);

// Name, then component class names, ending with a null name.
Qorta::GameObject* NewGameObjectWithComponents(const char* name, const char* firstComponent, ...);
Qorta::GameObject* NewGameObjectWithFlagsAndComponents(const char* name, bool activate, int hideFlags,
                                                       const char* firstComponent, ...);
