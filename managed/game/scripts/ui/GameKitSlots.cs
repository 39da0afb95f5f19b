// The game's reach into kit pieces that are not part of this build yet:
// sprite flipbooks, the typewriter, the texture widget and particles.
// Each piece, when it lands, fills its slots; until then a component look-up
// finds none, and every other call does nothing. The game
// keeps such components in plain MonoBehaviour fields so its scenes load
// either way.
using System;
using QortaEngine;

public static class GameKitSlots
{
    // Sprite flipbook.
    public static Action<MonoBehaviour> flipbookReset;
    public static Action<MonoBehaviour, string> flipbookPrefix;
    public static Action<MonoBehaviour, int> flipbookRate;
    public static Action<MonoBehaviour, bool> flipbookLoop;
    public static Func<MonoBehaviour, bool> flipbookLooping;
    public static Func<GameObject, MonoBehaviour> flipbookOf;

    // Typewriter.
    public static Action<MonoBehaviour, int> typewriterRate;
    public static Action<MonoBehaviour, bool> typewriterEnable;
    public static Func<GameObject, MonoBehaviour> typewriterOf;
    public static Func<GameObject, MonoBehaviour> addTypewriter;

    // Texture widget.
    public static Func<MonoBehaviour, Material> textureWidgetMaterial;
    public static Action<MonoBehaviour, Material> setTextureWidgetMaterial;
    public static Action<MonoBehaviour, Texture> setTextureWidgetTexture;

    // Particles.
    public static Action<Component> particlePlay;
    public static Action<Component, bool> particleEmission;
    public static Action<Component, float> particleRate;

    public static void FlipbookReset(MonoBehaviour flipbook) { Call(flipbookReset, flipbook); }
    public static void FlipbookPrefix(MonoBehaviour flipbook, string prefix) { Call(flipbookPrefix, flipbook, prefix); }
    public static void FlipbookRate(MonoBehaviour flipbook, int framesPerSecond) { Call(flipbookRate, flipbook, framesPerSecond); }
    public static void FlipbookLoop(MonoBehaviour flipbook, bool loop) { Call(flipbookLoop, flipbook, loop); }
    public static void TypewriterRate(MonoBehaviour typewriter, int charactersPerSecond) { Call(typewriterRate, typewriter, charactersPerSecond); }
    public static void TypewriterEnable(MonoBehaviour typewriter, bool on) { Call(typewriterEnable, typewriter, on); }
    public static void SetTextureWidgetMaterial(MonoBehaviour widget, Material material) { Call(setTextureWidgetMaterial, widget, material); }
    public static void SetTextureWidgetTexture(MonoBehaviour widget, Texture texture) { Call(setTextureWidgetTexture, widget, texture); }
    public static void ParticlePlay(Component particles) { Call(particlePlay, particles); }
    public static void ParticleEmission(Component particles, bool on) { Call(particleEmission, particles, on); }
    public static void ParticleRate(Component particles, float perSecond) { Call(particleRate, particles, perSecond); }

    public static bool FlipbookLooping(MonoBehaviour flipbook) { return Ask(flipbookLooping, flipbook); }
    public static MonoBehaviour FlipbookOf(GameObject owner) { return Ask(flipbookOf, owner); }
    public static MonoBehaviour TypewriterOf(GameObject owner) { return Ask(typewriterOf, owner); }
    public static MonoBehaviour AddTypewriter(GameObject owner) { return Ask(addTypewriter, owner); }

    public static Material TextureWidgetMaterial(MonoBehaviour widget) { return Ask(textureWidgetMaterial, widget); }

    static R Ask<T, R>(Func<T, R> slot, T target) where T : class
    {
        return slot != null && target != null ? slot(target) : default(R);
    }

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
