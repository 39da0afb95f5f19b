// Transform-hierarchy optimisation of animated objects: the Transforms below
// an animated object fold away into its animator's skeleton, but for the
// named ones (kept as direct children), and come back on deoptimisation.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class AnimatorUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OptimizeTransformHierarchy(GameObject go, string[] exposedTransforms);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeoptimizeTransformHierarchy(GameObject go);
    }
}
