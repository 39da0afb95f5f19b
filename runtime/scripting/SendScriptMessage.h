// Sending a message by method name to the scripts of one game object, as the
// scripts' own SendMessage and the plug-ins' message queue do.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

namespace Qorta
{
class GameObject;
}

// Calls the method on every script component of the game object that has it,
// in component order, with the argument. The walk stops as soon as a call has
// destroyed the game object (the object must not be touched after a true
// answer that destroyed it). True when any script had the method.
bool SendScriptMessageToGameObject(Qorta::GameObject& gameObject, const char* methodName, MonoObject* argument);

// The scripts' SendMessage: nothing on a game object inactive in the
// hierarchy; else every script component (class MonoBehaviour exactly) with
// a method of that name gets it, with the argument matched to its parameter.
// Stops once a call destroyed the game object. True when some script had
// the method.
bool SendMessageToScripts(Qorta::GameObject& gameObject, const char* methodName, MonoObject* argument);
// The same on the game object, then depth first on its children in child
// order. The children's IDs are taken before the walk goes down, so scripts
// may destroy or move children meanwhile.
bool BroadcastMessageToScripts(Qorta::GameObject& gameObject, const char* methodName, MonoObject* argument);
// The same on the game object, then on each ancestor, nearest first.
bool SendMessageUpwardsToScripts(Qorta::GameObject& gameObject, const char* methodName, MonoObject* argument);
// GetComponent with a type name: an engine component class by name, else a
// script class (by its script asset, else by the full class names of the
// script components); the wrapper of the first match or null.
MonoObject* GetComponentByClassName(Qorta::GameObject& gameObject, const char* name);
