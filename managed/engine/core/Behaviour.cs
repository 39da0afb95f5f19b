// A component that can be switched on and off.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Enabled and on an active game object: it gets its updates.
        public extern bool isActiveAndEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The UI system asks these of every handler and raycaster each event;
        // one call answers what the public properties answer in two or three.
        // enabled && isActiveAndEnabled:
        internal extern bool enabledAndJoined { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // enabled && isActiveAndEnabled && gameObject.activeInHierarchy:
        internal extern bool enabledJoinedAndActive { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
