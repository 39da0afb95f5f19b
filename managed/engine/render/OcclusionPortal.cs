// A door of the baked occlusion data: closed, it hides what lies behind it.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class OcclusionPortal : Component
    {
        public extern bool open
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
