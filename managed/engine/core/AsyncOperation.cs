// The handle of an engine operation that runs over several frames (a level
// load): scripts poll it, set its priority and whether a loaded scene may
// activate, and yield on it in coroutines. The handle holds one reference of
// the operation until it is finalized.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class AsyncOperation
    {
        // Set by the engine when it creates the handle.
        internal IntPtr m_Ptr;

        public AsyncOperation() { }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void InternalDestroy();

        ~AsyncOperation()
        {
            // A handle the engine never filled has nothing to release; an
            // exception must not leave the finalizer thread.
            try { InternalDestroy(); }
            catch (NullReferenceException) { }
        }

        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Stops at 0.9 while a loaded scene waits for allowSceneActivation.
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Negative values are logged and taken as 0.
        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool allowSceneActivation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
