// All loaded engine objects of a managed type, as a managed array of their
// wrappers in instance-ID order (run-time objects first).
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

enum FindObjectsMode
{
    kFindObjectsIncludingAssets = 0, // every object not hidden with the don't-save bit
    kFindSceneObjects = 1,           // also not from a file, and active in the hierarchy
    kFindAllObjects = 2,             // hide flags ignored
};

// Null, with a logged error, for a missing type or one not derived from the
// engine's Object; an empty array when nothing matches.
MonoArray* FindAllObjectsOfType(MonoObject* typeObject, int mode);
