// The managed side of every engine object: the instance ID of the native
// object and the pointer to it, which the engine clears when the object dies.
using System;
using System.Runtime.CompilerServices;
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

        // A destroyed object equals null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool CompareBaseObjectsInternal(Object lhs, Object rhs);

        public override bool Equals(object o) { return CompareBaseObjectsInternal(this, o as Object); }
        public override int GetHashCode() { return GetInstanceID(); }
        public static implicit operator bool(Object exists) { return !CompareBaseObjectsInternal(exists, null); }
        public static bool operator ==(Object x, Object y) { return CompareBaseObjectsInternal(x, y); }
        public static bool operator !=(Object x, Object y) { return !CompareBaseObjectsInternal(x, y); }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // A behaviour stops at once; the object goes in a later pass of the frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);
        public static void Destroy(Object obj) { Destroy(obj, 0.0f); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);
        public static void DestroyObject(Object obj) { DestroyObject(obj, 0.0f); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);
        public static void DestroyImmediate(Object obj) { DestroyImmediate(obj, false); }

        // Objects of the loaded scenes, run-time objects first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindSceneObjectsOfType(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeIncludingAssets(Type type);

        public static Object FindObjectOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            return objects != null && objects.Length > 0 ? objects[0] : null;
        }
    }

    public class Component : Object {}

    public class Behaviour : Component {}

    public class MonoBehaviour : Behaviour {}

    public class ScriptableObject : Object {}
}
