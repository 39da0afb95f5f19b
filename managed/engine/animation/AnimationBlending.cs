// How a state's pose joins the others: blended by weight or added on top.
namespace QortaEngine
{
    public enum AnimationBlending
    {
        Blend = 0,
        Additive = 1,
    }
}
