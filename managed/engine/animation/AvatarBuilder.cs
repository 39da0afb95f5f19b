// Builds avatars at run time from a GameObject's Transform hierarchy. A build
// that fails logs its problem and still answers an avatar, an invalid one.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class AvatarBuilder
    {
        // rootMotionTransformName: the Transform whose motion moves the
        // object; null or empty for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Avatar BuildGenericAvatar(GameObject go, string rootMotionTransformName);
    }
}
