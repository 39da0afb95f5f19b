// Holds two bodies (or a body and the world) at their pose of creation.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class FixedJoint : Joint
    {
        public FixedJoint() {}

    }
}
