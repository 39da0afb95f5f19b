// The legacy-animation lookups: the generic class lookup with the classes'
// own IDs.
#include "runtime/bindings/AnimationScriptingLookups.h"

#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationClip.h"
#include "runtime/bindings/ScriptingObjectLookup.h"

// Ties the two legacy-animation engine types to their class IDs, so that a cast target and the ID
// tested against the object stay paired in one place; callers choose by suffix between a null
// answer and a raised exception.
Animation* ScriptingObjectToAnimation(MonoObject* reference)
{
    return ScriptingObjectTo<Animation>(reference, kClassAnimation);
}

Animation* ScriptingObjectToAnimationChecked(MonoObject* reference)
{
    return ScriptingObjectToChecked<Animation>(reference, kClassAnimation);
}

AnimationClip* ScriptingObjectToAnimationClip(MonoObject* reference)
{
    return ScriptingObjectTo<AnimationClip>(reference, kClassAnimationClip);
}

AnimationClip* ScriptingObjectToAnimationClipChecked(MonoObject* reference)
{
    return ScriptingObjectToChecked<AnimationClip>(reference, kClassAnimationClip);
}
