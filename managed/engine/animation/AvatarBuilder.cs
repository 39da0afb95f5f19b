// Builds avatars at run time from a GameObject's Transform hierarchy. A build
// that fails logs its problem and still answers an avatar, an invalid one.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class AvatarBuilder
    {
        // The description is read as it is; a default one names no bones.
        public static Avatar BuildHumanAvatar(GameObject go, HumanDescription monoHumanDescription)
        {
            return INTERNAL_CALL_BuildHumanAvatar(go, ref monoHumanDescription);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Avatar INTERNAL_CALL_BuildHumanAvatar(GameObject go, ref HumanDescription monoHumanDescription);

        // rootMotionTransformName: the Transform whose motion moves the
        // object; null or empty for none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Avatar BuildGenericAvatar(GameObject go, string rootMotionTransformName);
    }
}
