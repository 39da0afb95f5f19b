// The shader property ID of a script's property name: -1 for a null string,
// else the name's FastPropertyName (registered on first use). Short ASCII
// names are narrowed on the stack; other names go through UTF-8.
#pragma once

#include "runtime/gfx/FastPropertyName.h"
#include "runtime/scripting/ScriptingTypes.h"

FastPropertyName FastPropertyNameFromScriptString(MonoString* name);
