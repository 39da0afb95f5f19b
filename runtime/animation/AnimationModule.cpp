// The animation module's class list: the motion base, the clip, the legacy
// Animation component, the avatar, the controllers (the override controller among them), the Animator; and the animation runtime's start-up items.
#include "runtime/animation/AnimationModule.h"

#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/Motion.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/AnimatorOverrideController.h"
#include "runtime/animation/animator/Avatar.h"
#include "runtime/animation/animator/HumanTrait.h"
#include "runtime/animation/tavrine/TavrineRuntime.h"

void RegisterAnimationModuleClasses(void*)
{
    RegisterClass_Motion();
    RegisterClass_AnimationClip();
    RegisterClass_Animation();
    RegisterClass_Avatar();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterClass_AnimatorOverrideController();
    RegisterClass_Animator();
    tavrine::RegisterTavrineRuntime();
    HumanTrait::InitializeNames();
}
