// The one list keeper of the animators that must be updated: those updated
// with the frame (normal and unscaled time) and those updated with the
// physics step. Each animator keeps its index in each list, so removal is
// constant time (the last entry takes its place). The four player-loop
// hooks run the two passes of each list through Animator::UpdateBatch.
#pragma once

#include <vector>

class Animator;

class AnimatorManager
{
public:
    virtual ~AnimatorManager() = default;

    virtual void PhysicsPrepass();
    virtual void PhysicsWritePass();
    virtual void Prepass();
    virtual void WritePass();

    // Enabled, active and with its evaluation data bound; else nothing.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);

    const std::vector<Animator*>& NormalAnimators() const { return m_Normal; }
    const std::vector<Animator*>& PhysicsAnimators() const { return m_Physics; }

    // Creates the instance and fills the four animator hooks; Destroy undoes both.
    static void Create();
    static void Destroy();
    static AnimatorManager* Instance();

private:
    void NormalPass(bool prepare);
    void PhysicsPass(bool prepare);
    void RunPass(const std::vector<Animator*>& list, float dt, bool prepare, float unscaled);

    std::vector<Animator*> m_Normal;
    std::vector<Animator*> m_Physics;
    // The pass's copy of its list, kept so a frame allocates nothing.
    std::vector<Animator*> m_Batch;
    bool m_InPass = false;
};
