// The component that marks authored light-probe positions; the player keeps
// none, so its positions read back empty.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class LightProbeGroup : Behaviour
    {
        public extern Vector3[] probePositions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
