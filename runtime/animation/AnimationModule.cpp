// The animation module's class list: the motion base, then the clip.
#include "runtime/animation/AnimationModule.h"

#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/Motion.h"

void RegisterAnimationModuleClasses(void*)
{
    RegisterClass_Motion();
    RegisterClass_AnimationClip();
}
