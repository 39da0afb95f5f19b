// The animation module's class list: the motion base, the clip, the legacy
// Animation component.
#include "runtime/animation/AnimationModule.h"

#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/Motion.h"

void RegisterAnimationModuleClasses(void*)
{
    RegisterClass_Motion();
    RegisterClass_AnimationClip();
    RegisterClass_Animation();
}
