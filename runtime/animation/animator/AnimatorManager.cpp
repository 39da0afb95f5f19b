// The animator lists and their passes from the player loop.
#include "runtime/animation/animator/AnimatorManager.h"

#include "runtime/animation/animator/Animator.h"
#include "runtime/core/utility/Registration.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/time/TimeManager.h"

#include <cmath>

namespace
{
// The single instance, null before Create and after Destroy. The player loop holds plain function
// pointers, so the hooks below reach the manager through this and do nothing while it is null.
AnimatorManager* gAnimatorManager = nullptr;

void HookPhysicsWritePass() { if (gAnimatorManager) gAnimatorManager->PhysicsWritePass(); }
void HookWritePass() { if (gAnimatorManager) gAnimatorManager->WritePass(); }
void HookPrepass() { if (gAnimatorManager) gAnimatorManager->Prepass(); }
void HookPhysicsPrepass() { if (gAnimatorManager) gAnimatorManager->PhysicsPrepass(); }

// Fills the gap with the last animator, so removal takes constant time but does not keep the
// order. Removing index 1 from A, B, C, D moves D to slot 1, sets its index to 1 and leaves A, D,
// C.
void RemoveAt(std::vector<Animator*>& list, int& index, bool physics)
{
    if (index < 0 || (size_t)index >= list.size())
    {
        index = -1;
        return;
    }
    Animator* last = list.back();
    list[(size_t)index] = last;
    (physics ? last->PhysicsListIndex() : last->NormalListIndex()) = index;
    list.pop_back();
    // Must come last: index refers to the removed animator's own field, and if that animator was
    // the last one, the line above the pop has just written its old position back into it.
    index = -1;
}
} // namespace

void AnimatorManager::Create()
{
    if (gAnimatorManager != nullptr)
        return;
    gAnimatorManager = new AnimatorManager();
    PlayerLoopHooks& hooks = Registered<PlayerLoopHooks>();
    hooks.hooks[kHookAnimatorFixedStepSecondHalf] = HookPhysicsWritePass;
    hooks.hooks[kHookAnimatorFrameSecondHalf] = HookWritePass;
    hooks.hooks[kHookAnimatorFrameFirstHalf] = HookPrepass;
    hooks.hooks[kHookAnimatorFixedStepFirstHalf] = HookPhysicsPrepass;
}

void AnimatorManager::Destroy()
{
    PlayerLoopHooks& hooks = Registered<PlayerLoopHooks>();
    const PlayerLoopHook ours[] = { HookPhysicsWritePass, HookWritePass, HookPrepass, HookPhysicsPrepass };
    const int slots[] = { kHookAnimatorFixedStepSecondHalf, kHookAnimatorFrameSecondHalf, kHookAnimatorFrameFirstHalf,
                          kHookAnimatorFixedStepFirstHalf };
    // A slot is cleared only if it still holds this manager's hook, so a function installed there
    // later is kept. The two arrays pair up by position.
    for (int i = 0; i < 4; ++i)
        if (hooks.hooks[slots[i]] == ours[i])
            hooks.hooks[slots[i]] = nullptr;
    // Animators still listed keep stale indices otherwise.
    if (gAnimatorManager != nullptr)
    {
        for (Animator* animator : gAnimatorManager->m_Normal)
            animator->NormalListIndex() = -1;
        for (Animator* animator : gAnimatorManager->m_Physics)
            animator->PhysicsListIndex() = -1;
    }
    delete gAnimatorManager;
    gAnimatorManager = nullptr;
}

AnimatorManager* AnimatorManager::Instance() { return gAnimatorManager; }

// The update mode at this moment picks the list, so an animator whose mode changes has to be
// removed and added again. One that is already listed is ignored, which keeps its stored index
// valid.
void AnimatorManager::AddAnimator(Animator& animator)
{
    Qorta::GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActiveInHierarchy() ||
        !animator.HasEvaluationData() || animator.IsInManagerList())
        return;
    const bool physics = animator.GetUpdateMode() == Animator::kUpdateAnimatePhysics;
    std::vector<Animator*>& list = physics ? m_Physics : m_Normal;
    (physics ? animator.PhysicsListIndex() : animator.NormalListIndex()) = (int)list.size();
    list.push_back(&animator);
}

// Goes by the stored indices and not by the update mode, which may have changed since the animator
// was added.
void AnimatorManager::RemoveAnimator(Animator& animator)
{
    if (animator.NormalListIndex() != -1)
        RemoveAt(m_Normal, animator.NormalListIndex(), false);
    if (animator.PhysicsListIndex() != -1)
        RemoveAt(m_Physics, animator.PhysicsListIndex(), true);
}

void AnimatorManager::PhysicsPass(bool prepare)
{
    TimeManager* time = TimeManagerInstance();
    if (m_Physics.empty() || time == nullptr || time->GetFixedDeltaTime() == 0.0f)
        return;
    RunPass(m_Physics, time->GetFixedDeltaTime(), prepare, 0.0f);
}

void AnimatorManager::NormalPass(bool prepare)
{
    TimeManager* time = TimeManagerInstance();
    if (m_Normal.empty() || time == nullptr)
        return;
    const float dt = time->GetDeltaTime();
    const float unscaled = (float)time->GetUnscaledDeltaTime();
    // A frame with no scaled time still counts when the time scale is about zero and real time
    // moves on. With scale 0, dt 0 and unscaled 0.016 the pass runs and hands on both times; with
    // scale 1 and dt 0 it is skipped.
    const bool advancing = dt > 0.0f || (std::fabs(time->GetTimeScale()) < 1e-6f && unscaled > 0.0f);
    if (!advancing)
        return;
    RunPass(m_Normal, dt, prepare, unscaled);
}

void AnimatorManager::RunPass(const std::vector<Animator*>& list, float dt, bool prepare, float unscaled)
{
    // A copy: a script run by the pass may add or remove animators.
    std::vector<Animator*> nested;
    // The outer pass reuses m_Batch to save an allocation per pass. A pass started from within
    // another takes a local list, because refilling m_Batch would change the array the outer pass
    // is still walking.
    std::vector<Animator*>& batch = m_InPass ? nested : m_Batch;
    const bool outer = !m_InPass;
    m_InPass = true;
    batch.assign(list.begin(), list.end());
    // Each call does one half of the work: prepare and its negation switch on either the preparing
    // or the writing step.
    Animator::UpdateBatch(batch.data(), (int)batch.size(), dt, prepare, !prepare, unscaled);
    // Only the outer pass clears the flag. If a nested pass did so, a further one could take
    // m_Batch while the outer pass still used it.
    if (outer)
        m_InPass = false;
}

void AnimatorManager::PhysicsPrepass() { PhysicsPass(true); }
void AnimatorManager::PhysicsWritePass() { PhysicsPass(false); }
void AnimatorManager::Prepass() { NormalPass(true); }
void AnimatorManager::WritePass() { NormalPass(false); }
