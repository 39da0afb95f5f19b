// From a managed wrapper to the legacy-animation engine objects behind it,
// in the two forms every binding uses: the plain lookup answers null, the
// checked one raises an empty NullReferenceException instead (see
// ScriptingObjectLookup.h for the rules both follow).
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

class Animation;
class AnimationClip;

Animation* ScriptingObjectToAnimation(MonoObject* reference);
Animation* ScriptingObjectToAnimationChecked(MonoObject* reference);
AnimationClip* ScriptingObjectToAnimationClip(MonoObject* reference);
AnimationClip* ScriptingObjectToAnimationClipChecked(MonoObject* reference);
