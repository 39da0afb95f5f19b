// What the animation runner needs of an animator: play a state from a
// normalised time, step the animator by hand, and read the current state's
// normalised time. Filled with the engine's Animator from the start; tests
// may put stand-ins in, and an empty slot makes an animator target log once
// and end at once. A behaviour that is no Animator plays nothing and reads 0.
using System;
using QortaEngine;

public static class AnimationRunnerSlots
{
    // animator, state name, layer, normalised time.
    public static Action<Behaviour, string, int, float> play;
    // animator, seconds (negative plays backward).
    public static Action<Behaviour, float> update;
    // animator, layer: the current state's normalised time.
    public static Func<Behaviour, int, float> currentNormalizedTime;

    static AnimationRunnerSlots() { FillWithAnimator(); }

    public static void FillWithAnimator()
    {
        play = (behaviour, state, layer, normalizedTime) => {
            Animator animator = behaviour as Animator;
            if (animator != null)
                animator.PlayByName(state, layer, normalizedTime);
        };
        update = (behaviour, seconds) => {
            Animator animator = behaviour as Animator;
            if (animator != null)
                animator.Update(seconds);
        };
        currentNormalizedTime = (behaviour, layer) => {
            Animator animator = behaviour as Animator;
            return animator != null ? animator.GetCurrentAnimatorStateInfo(layer).normalizedTime : 0f;
        };
    }

    public static bool Filled { get { return play != null && update != null && currentNormalizedTime != null; } }
}
