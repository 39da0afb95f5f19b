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
