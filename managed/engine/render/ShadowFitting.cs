// How directional shadows are fitted to the view.
namespace QortaEngine
{
    public enum ShadowFitting
    {
        CloseFit = 0,
        StableFit = 1,
    }
}
