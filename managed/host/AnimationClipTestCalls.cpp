// Internal calls through which the managed animation tests make clips that
// scripts cannot make: a clip compiled for the animator, with a constant.
#include "managed/host/TestInternalCalls.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/scene/object/Object.h"

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

namespace
{
// Gives the clip the animation type and a default constant spanning start to stop.
void CompileClipConstant(MonoObject* clipObject, int animationType, float start, float stop)
{
    AnimationClip* clip = dynamic_cast<AnimationClip*>(ScriptingObjectToObject(clipObject));
    if (clip == nullptr)
        return;
    clip->SetAnimationType(animationType);
    if (ClipMuscleConstant* constant = clip->AllocateMuscleClip(0))
    {
        constant->m_StartTime = start;
        constant->m_StopTime = stop;
    }
}
} // namespace

void RegisterAnimationClipTestCalls()
{
    mono_add_internal_call("QortaEngine.Tests.AnimationClipTestCalls::CompileClipConstant",
                           (const void*)CompileClipConstant);
}
