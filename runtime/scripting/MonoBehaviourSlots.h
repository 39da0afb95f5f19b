// What the native side asks of script behaviours before they exist in this
// engine: a call of a script method by name on one component. The script
// behaviour code fills the slots; while they are empty no component has a
// script, so nothing receives a message sent by name.
#pragma once

#include "runtime/core/utility/Registration.h"

#include "runtime/scripting/ScriptingTypes.h"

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
};

