// Game objects and components made by scripts: the constructor of a managed
// game object and the two ways scripts add components, by class name and by
// managed type.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

namespace Qorta
{
class GameObject;
}

// A new game object with a Transform, named "New Game Object" for a null name.
Qorta::GameObject* CreateGameObjectFromScript(const char* name);
// The new component's wrapper; a refused add logs the reason (mode 4, with
// the game object as context) and answers null.
MonoObject* AddComponentFromScriptByName(Qorta::GameObject& gameObject, const char* className);
// A script class is added as a script component running that class (its
// script made when there is none yet), any other class as the engine class of
// its name; required components come too. A null type answers null.
MonoObject* AddComponentFromScriptByType(Qorta::GameObject& gameObject, MonoObject* systemType);
