// When an Animation updates: always, or only while its renderers are visible.
namespace QortaEngine
{
    public enum AnimationCulling
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
        // Taken by the setter and stored as BasedOnRenderers.
        RenderersAlias2 = 2,
        RenderersAlias3 = 3,
    }
}
