// AnimatorOverrideController: a controller that plays as its base controller
// does with some of the base's clips replaced. It keeps the base and a list
// of (original, override) clip pairs, answers the base's compiled controller
// and names, and builds its own animation set from the substituted clips on
// first use, dropping it whenever the pairs, the base or a clip change.
// Originals are found by name: of two base clips of one name only the first
// can be overridden.
#pragma once

#include "runtime/animation/animator/AnimatorController.h"

#include <cstdint>
#include <string>
#include <vector>

enum : ClassID
{
    kClassAnimatorOverrideController = 221,
};

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    QORTA_DECLARE_OBJECT_SERIALIZE(AnimatorOverrideController)

public:
    AnimatorOverrideController(MemoryLabel label, int creationMode);
    // Tells the users before the set goes.
    ~AnimatorOverrideController() override;

    int DynamicClassID() const override { return kClassAnimatorOverrideController; }
    // Links to the base and tells the users; builds nothing.
    void AwakeAfterLoad(int mode) override;

    RuntimeAnimatorController* GetRuntimeAnimatorController() const { return m_Controller.Resolve(); }
    const PPtr<RuntimeAnimatorController>& GetControllerReference() const { return m_Controller; }
    // Nothing for the base it has; else relinks, drops the set and tells the users.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);

    // The base's clips, empty without a base.
    AnimationClipReferences GetOriginalClips() const;
    // Per original: its pair's override as stored when it has a pair, else the original.
    AnimationClipReferences GetOverrideClips() const;
    // Null for a name no original has, or (effective clear) no pair; with
    // `effective` the pair's override when it is live, else the original.
    AnimationClip* GetClipByName(const std::string& name, bool effective) const;
    // Nothing for a name no original has; else sets or adds the pair, drops
    // the set and tells the users.
    void SetClipByName(const std::string& name, AnimationClip* clip);
    AnimationClip* GetClip(AnimationClip* original, bool effective) const;
    void SetClip(AnimationClip* original, AnimationClip* clip);
    const std::vector<AnimationClipOverride>& GetPairs() const { return m_Clips; }

    const tavrine::ControllerConstant* GetControllerConstant() override;
    const ClipSetBindings* GetAnimationSet() override;
    // Per original: the pair's override when it is live, else the original.
    AnimationClipReferences GetAnimationClips() const override;
    std::string StringFromID(uint32_t id) const override;
    AnimationClipReferences GetDependentClips() const override { return GetOverrideClips(); }
    bool HasAnimationSet() const { return m_AnimationSet != nullptr; }

    // The base or a clip changed: the set points into their constants.
    void OnDependencyModified();

    static const char* GetClassStringStatic() { return "AnimatorOverrideController"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

private:
    void BuildAnimationSet();
    void ClearAnimationSet();
    AnimationClip* FindOriginalByName(const std::string& name) const;
    void LinkToBase();

    PPtr<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Clips;
    ClipSetBindings* m_AnimationSet = nullptr;
    tavrine::memory::ChainedAllocator m_SetAllocator{4096, kMemAnimation};
    ObjectUserLink m_BaseLink;
};

// Hands the class's registration to the class-callback table.
void RegisterClass_AnimatorOverrideController();
