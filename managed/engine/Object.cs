// The managed side of every engine object: the instance ID of the native
// object and the pointer to it, which the engine clears when the object dies.
using System;
using System.Runtime.InteropServices;

// The engine writes both fields from native code.
#pragma warning disable 649

namespace QortaEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        IntPtr m_CachedPtr;
        int m_InstanceID;

        public int GetInstanceID() { return m_InstanceID; }

        internal IntPtr CachedPtr { get { return m_CachedPtr; } }
    }

    public class ScriptableObject : Object {}
}
