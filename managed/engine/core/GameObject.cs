// The scene object that components belong to: creation, component queries
// and additions, activity, layer, tag, the searches by tag and name, and
// script messages. Every instance call on a destroyed game object raises an
// empty NullReferenceException.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    public sealed class GameObject : Object
    {
        public GameObject(string name) { Internal_CreateGameObject(this, name); }
        public GameObject() { Internal_CreateGameObject(this, null); }
        // A type that cannot be added is skipped after the engine's message.
        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type type in components)
                AddComponentByType(type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateGameObject(GameObject mono, string name);

        // A sphere, capsule, cylinder, cube, plane or quad with its mesh,
        // collider and the default material; null for another type.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);
        public T GetComponent<T>() where T : Component { return (T)GetComponent(typeof(T)); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponentByName(string type);

        // Arguments after the type: typed array, recursive, include inactive, upward.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component[] GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                                 bool includeInactive, bool reverse);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetComponentsForListInternal(Type searchType, Type listElementType, bool recursive,
                                                 bool includeInactive, bool reverse, object resultList);

        public Component[] GetComponents(Type type) { return GetComponentsInternal(type, false, false, true, false); }
        public T[] GetComponents<T>() where T : Component { return (T[])GetComponentsInternal(typeof(T), true, false, true, false); }
        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, typeof(Component), false, true, false, results);
        }
        public void GetComponents<T>(List<T> results) where T : Component
        {
            GetComponentsForListInternal(typeof(T), typeof(T), false, true, false, results);
        }

        // Moves on whenever any game object's components, its activity in the
        // hierarchy, its destruction or a script component's instance change:
        // a reader that keeps what GetComponentsIfActive found may keep it
        // while the count stays. Read in place, at the address the engine gives once.
        internal static long componentSetChanges
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get
            {
                IntPtr at = s_ComponentSetChangesAddress;
                if (at == IntPtr.Zero)
                    at = s_ComponentSetChangesAddress = Internal_ComponentSetChangesAddress();
                return Marshal.ReadInt64(at);
            }
        }

        static IntPtr s_ComponentSetChangesAddress;

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern IntPtr Internal_ComponentSetChangesAddress();

        // The same count for this object alone, -1 once it is gone: a reader
        // that keeps what it found on many objects looks again only at those
        // whose own count moved.
        internal long ownComponentSetChanges
        {
            get { return Internal_OwnComponentSetChanges(this); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long Internal_OwnComponentSetChanges(GameObject self);

        // The components of the type (a class or an interface), or none when
        // the object is not active in its hierarchy: the UI system's handler
        // search in one call, without wrappers for the components it skips.
        internal void GetComponentsIfActive(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, typeof(Component), false, false, false, results);
        }

        // Active objects only, this one first, then depth first in child order;
        // nothing below an inactive object is found. The engine walks the
        // hierarchy itself: no wrapper or enumerator is made for the objects it passes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component FindComponentInChildren(Type type);
        public T FindComponentInChildren<T>() where T : Component { return (T)FindComponentInChildren(typeof(T)); }

        // Active objects only, this one first, then its ancestors nearest first.
        public Component FindComponentInParents(Type type)
        {
            if (activeInHierarchy)
            {
                Component found = GetComponent(type);
                if (found != null)
                    return found;
            }
            for (Transform t = transform.parent; t != null; t = t.parent)
            {
                GameObject above = t.gameObject;
                if (!above.activeInHierarchy)
                    continue;
                Component found = above.GetComponent(type);
                if (found != null)
                    return found;
            }
            return null;
        }
        public T FindComponentInParents<T>() where T : Component { return (T)FindComponentInParents(typeof(T)); }

        public Component[] GetComponentsRecursive(Type type, bool includeInactive)
        {
            return GetComponentsInternal(type, false, true, includeInactive, false);
        }
        public Component[] GetComponentsRecursive(Type type) { return GetComponentsRecursive(type, false); }
        public T[] GetComponentsRecursive<T>(bool includeInactive) where T : Component
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, false);
        }
        public T[] GetComponentsRecursive<T>() where T : Component { return GetComponentsRecursive<T>(false); }
        public void GetComponentsRecursive<T>(bool includeInactive, List<T> results) where T : Component
        {
            GetComponentsForListInternal(typeof(T), typeof(T), true, includeInactive, false, results);
        }
        public void GetComponentsRecursive<T>(List<T> results) where T : Component { GetComponentsRecursive<T>(false, results); }

        public Component[] GetComponentsRecursiveReverse(Type type, bool includeInactive)
        {
            return GetComponentsInternal(type, false, true, includeInactive, true);
        }
        public Component[] GetComponentsRecursiveReverse(Type type) { return GetComponentsRecursiveReverse(type, false); }
        public T[] GetComponentsRecursiveReverse<T>(bool includeInactive) where T : Component
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, true);
        }
        public T[] GetComponentsRecursiveReverse<T>() where T : Component { return GetComponentsRecursiveReverse<T>(false); }
        public void GetComponentsRecursiveReverse<T>(bool includeInactive, List<T> results) where T : Component
        {
            GetComponentsForListInternal(typeof(T), typeof(T), true, includeInactive, true, results);
        }
        public void GetComponentsRecursiveReverse<T>(List<T> results) where T : Component { GetComponentsRecursiveReverse<T>(false, results); }

        public extern Transform transform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Typed as Component until the classes they name exist here.
        public extern Component rigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component rigidbody2D { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component camera { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component light { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component animation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component constantForce { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component renderer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component audio { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component guiText { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern NetworkView networkView { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component guiElement { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component guiTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component collider { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component collider2D { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component hingeJoint { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component particleEmitter { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Component particleSystem { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public GameObject gameObject { get { return this; } }

        // Kept for old scripts: reads false and ignores writes.
        public extern bool isStatic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        internal extern bool isStaticBatchable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActive(bool value);
        public extern bool activeSelf { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool activeInHierarchy { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActiveRecursively(bool state);

        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);
        public static GameObject FindWithTag(string tag) { return FindGameObjectWithTag(tag); }
        // Active game objects only.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject[] FindGameObjectsWithTag(string tag);
        // A path of names from the scene root ("/A/B") or from any active object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);
        public void SendMessageUpwardsWithValue(string methodName, object value) { SendMessageUpwards(methodName, value, 0); }
        public void SendMessageUpwardsNameOnly(string methodName) { SendMessageUpwards(methodName, null, 0); }
        public void SendMessageUpwardsNoArg(string methodName, SendMessageOptions options) { SendMessageUpwards(methodName, null, options); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);
        public void SendMessageWithValue(string methodName, object value) { SendMessage(methodName, value, 0); }
        public void SendMessageNameOnly(string methodName) { SendMessage(methodName, null, 0); }
        public void SendMessageNoArg(string methodName, SendMessageOptions options) { SendMessage(methodName, null, options); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);
        public void BroadcastMessageWithValue(string methodName, object parameter) { BroadcastMessage(methodName, parameter, 0); }
        public void BroadcastMessageNameOnly(string methodName) { BroadcastMessage(methodName, null, 0); }
        public void BroadcastMessageNoArg(string methodName, SendMessageOptions options) { BroadcastMessage(methodName, null, options); }

        // A failed add logs the engine's reason and answers null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component AddComponent(string className);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component Internal_AddComponentWithType(Type componentType);
        public Component AddComponentByType(Type componentType) { return Internal_AddComponentWithType(componentType); }
        public T AddComponent<T>() where T : Component { return AddComponentByType(typeof(T)) as T; }

        // Both only log that they are gone.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayAnimation(Object animation);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAnimation();

        // Samples the clip at the time onto this object and below it, the
        // time wrapped by the clip's own wrap mode.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SampleAnimation(AnimationClip clip, float time);
    }
}
