// Switches a creature's sprite animation to one of five named sets: the
// sprite takes the set's first frame at its pixel size and the flipbook
// rebuilds its frames from the set's name.
using QortaEngine;

public class SpriteAnimationSwitcher : MonoBehaviour
{
    static readonly string[] kAnimationNames = { "creature_idle_", "creature_run_", "creature_hop_", "creature_wave_", "creature_spin_" };
    const string kFirstFrame = "0";

    public new UISpriteFlipbook animation;
    public UISpriteWidget sprite;

    public static string AnimationName(int kind)
    {
        return kind >= 0 && kind < kAnimationNames.Length ? kAnimationNames[kind] : "";
    }

    public void Play(int kind)
    {
        string name = AnimationName(kind);
        if (sprite != null)
        {
            sprite.spriteName = name + kFirstFrame;
            sprite.SnapToPixels();
        }
        Debug.LogMessage("SpriteAnimationSwitcher: " + name + " loops: " + (animation != null && animation.repeat));
        if (animation == null)
            return;
        animation.Restart();
        animation.framePrefix = name;
    }
}
