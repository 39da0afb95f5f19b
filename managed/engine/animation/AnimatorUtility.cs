// Transform-hierarchy optimisation of animated objects. This build's animator
// cannot fold a hierarchy away yet, so both calls say so instead of
// pretending to have done it.
using System;

namespace QortaEngine
{
    public class AnimatorUtility
    {
        public static void OptimizeTransformHierarchy(GameObject go, string[] exposedTransforms)
        {
            throw new NotSupportedException("AnimatorUtility.OptimizeTransformHierarchy is not available in this build");
        }

        public static void DeoptimizeTransformHierarchy(GameObject go)
        {
            throw new NotSupportedException("AnimatorUtility.DeoptimizeTransformHierarchy is not available in this build");
        }
    }
}
