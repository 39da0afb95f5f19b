// What the animation runner needs of an animator, filled by the animator's
// scripting when it is part of the build: play a state from a normalised
// time, step the animator by hand, and read the current state's normalised
// time. Until then an animator target logs once and ends at once.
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

    public static bool Filled { get { return play != null && update != null && currentNormalizedTime != null; } }
}
