// An animation clip asset as scripts hold it. Its members come with the rest
// of the animation API.
namespace QortaEngine
{
    public sealed class AnimationClip : Object
    {
    }
}
