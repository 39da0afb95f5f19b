// The managed side of every engine object: the instance ID of the native
// object and the pointer to it, which the engine clears when the object dies.
// Equality is the engine's: a destroyed object equals null.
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
        // The engine finds both by name; the ID stays after the object dies.
        int m_WrappedInstanceID;
        IntPtr m_NativeObject;

        const string kCloneOfNull = "The Object you want to instantiate is null.";
        const string kInstantiateNull = "The thing you want to instantiate is null.";

        public int instanceId { get { return m_WrappedInstanceID; } }

        internal IntPtr CachedPtr { get { return m_NativeObject; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool CompareBaseObjectsInternal(Object lhs, Object rhs);

        // A wrapper whose native pointer is set is alive (the engine clears the
        // pointer when the object dies), so the frequent cases, a live object
        // against null or two live objects, are answered here; the engine is
        // asked only where liveness needs its lookup of the instance ID.
        static bool CompareBase(Object lhs, Object rhs)
        {
            bool lhsLive = (object)lhs != null && lhs.m_NativeObject != IntPtr.Zero;
            bool rhsLive = (object)rhs != null && rhs.m_NativeObject != IntPtr.Zero;
            if ((object)rhs == null)
            {
                if ((object)lhs == null)
                    return true;
                if (lhsLive)
                    return false;
            }
            else if ((object)lhs == null)
            {
                if (rhsLive)
                    return false;
            }
            else if (lhsLive && rhsLive)
                return lhs.m_WrappedInstanceID == rhs.m_WrappedInstanceID;
            return CompareBaseObjectsInternal(lhs, rhs);
        }

        // Anything that is not an engine object compares as null.
        public override bool Equals(object other) { return CompareBase(this, other as Object); }
        public override int GetHashCode() { return m_WrappedInstanceID; }
        // The truth test runs in every frame's hot loops: inlined, a live
        // object answers without a further call.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public static implicit operator bool(Object exists)
        {
            if ((object)exists != null && exists.m_NativeObject != IntPtr.Zero)
                return true;
            return !CompareBase(exists, null);
        }
        public static bool operator ==(Object x, Object y) { return CompareBase(x, y); }
        public static bool operator !=(Object x, Object y) { return !CompareBase(x, y); }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // "null" for a dead handle, else the name and the type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        // The null test is a plain reference test, made before the engine is
        // asked: a destroyed source passes it and the engine raises.
        static void RequireNonNull(object value, string message)
        {
            if (value == null)
                throw new ArgumentException(message);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_CloneSingle(Object data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);

        public static Object CloneSingle(Object original)
        {
            RequireNonNull(original, kCloneOfNull);
            return Internal_CloneSingle(original);
        }

        public static Object InstantiateAt(Object original, Vector3 position, Quaternion rotation)
        {
            RequireNonNull(original, kInstantiateNull);
            return InstantiateSingleCall(original, position, rotation);
        }

        static Object InstantiateSingleCall(Object original, Vector3 position, Quaternion rotation)
        {
            return INTERNAL_CALL_Internal_InstantiateSingle(original, ref position, ref rotation);
        }

        public static T Instantiate<T>(T original) where T : Object
        {
            RequireNonNull(original, kCloneOfNull);
            return (T)Internal_CloneSingle(original);
        }

        // A behaviour stops at once; the object goes in a later pass of the frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);
        public static void DestroyNoDelay(Object obj) { Destroy(obj, 0.0f); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);
        public static void DestroyObjectNoDelay(Object obj) { DestroyObject(obj, 0.0f); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);
        public static void DestroyImmediateDefault(Object obj) { DestroyImmediate(obj, false); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        // Objects of the loaded scenes, run-time objects first.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindSceneObjectsOfType(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeIncludingAssets(Type type);

        // An invalid type gives a null array, and so a NullReferenceException here.
        public static Object FindFirstOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            return objects.Length > 0 ? objects[0] : null;
        }

        public static T FindFirstOfTypeTyped<T>() where T : Object { return (T)FindFirstOfType(typeof(T)); }

        public static T[] FindAllOfTypeTyped<T>() where T : Object
        {
            return Resources.CastObjectArray<T>(FindObjectsOfType(typeof(T)));
        }

        public static Object[] FindAllOfTypeEverywhere(Type type) { return Resources.FindObjectsOfTypeAll(type); }
    }
}
