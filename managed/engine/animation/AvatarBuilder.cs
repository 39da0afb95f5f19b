// Builds avatars at run time from a GameObject's Transform hierarchy. A build
// that fails logs its problem and still answers an avatar, an invalid one.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class AvatarBuilder
    {
        // The description is read as it is; a default one names no bones.
        public static Avatar BuildHuman(GameObject root, HumanDescription description)
        {
            return INTERNAL_CALL_BuildHumanAvatar(root, ref description);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Avatar INTERNAL_CALL_BuildHumanAvatar(GameObject root, ref HumanDescription description);

        // rootMotionTransformName: the Transform whose motion moves the
        // object; null or empty for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Avatar BuildGenericAvatar(GameObject root, string rootMotionTransformName);
    }
}
