// The game's reach into kit pieces that are not part of this build yet:
// particles. Each piece, when it lands, fills its slots; until then a component look-up
// finds none, and every other call does nothing. The game
// keeps such components in plain MonoBehaviour fields so its scenes load
// either way.
using System;
using QortaEngine;

public static class GameKitSlots
{
    // Particles.
    public static Action<Component> particlePlay;
    public static Action<Component, bool> particleEmission;
    public static Action<Component, float> particleRate;

    public static void ParticlePlay(Component particles) { Call(particlePlay, particles); }
    public static void ParticleEmission(Component particles, bool on) { Call(particleEmission, particles, on); }
    public static void ParticleRate(Component particles, float perSecond) { Call(particleRate, particles, perSecond); }

    // A missing component is no call: the scene may leave a slot's target unset.
    static void Call<T>(Action<T> slot, T target) where T : class
    {
        if (slot != null && target != null)
            slot(target);
    }

    static void Call<T, V>(Action<T, V> slot, T target, V value) where T : class
    {
        if (slot != null && target != null)
            slot(target, value);
    }
}
