// How directional shadows are fitted to the view.
namespace QortaEngine
{
    public enum ShadowProjection
    {
        CloseFit = 0,
        StableFit = 1,
    }
}
