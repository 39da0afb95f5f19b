// Invokes event listeners that the engine holds weakly: the handle names an
// array of runtime method handles, each invoked on the target in order; one
// that throws is logged and the rest still run.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class WeakListenerBindings
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokeCallbacks(object inst, int methodsHandle, object[] parameters);
    }
}
