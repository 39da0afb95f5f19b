// The GUI's calls into the engine's managed assembly by name. A method the
// assembly lacks is skipped, so the native GUI runs before (and without) the
// managed GUI classes.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

// Event.Internal_MakeMasterEventCurrent().
void InvokeMakeMasterEventCurrent();
// GUIUtility.EndGUIFromException(exception): true when the managed GUI handled it.
bool InvokeEndGUIFromException(MonoObject* exception);
// GUI.CallWindowDelegate(function, id, skin, forceRect, width, height, style);
// the managed exception, if any, is returned through exception.
void InvokeCallWindowDelegate(MonoObject* function, int id, MonoObject* skin, int forceRect, float width, float height,
                              MonoObject* style, MonoObject** exception);
