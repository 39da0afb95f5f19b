// A running coroutine as scripts hold it: another coroutine can yield it to
// wait until it finishes, and StopCoroutineByHandle can stop it. The engine creates it
// and fills its one field; the finalizer hands the native record back (the
// engine frees it on its main thread).
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine
    {
        // Written by the engine only.
#pragma warning disable 649
        internal IntPtr m_Ptr;
#pragma warning restore 649

        private Coroutine() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();

        ~Coroutine() { ReleaseCoroutine(); }
    }
}
