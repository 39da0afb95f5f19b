// When an Animation updates: always, or only while its renderers are visible.
namespace QortaEngine
{
    public enum AnimationCulling
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
        BasedOnClipBounds = 2,
        BasedOnUserBounds = 3,
    }
}
