// The base of everything a game object carries: the link to its game object,
// component queries and script messages, each asked of the game object. A
// component that has lost its game object raises QortaException, except for
// gameObject (null) and active (false).
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class Component : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Transform InternalGetTransform();
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern GameObject InternalGetGameObject();

        public Transform transform { get { return InternalGetTransform(); } }
        public GameObject gameObject { get { return InternalGetGameObject(); } }

        // Shortcuts to the first component of a class on the game object, or
        // null. Typed as Component until the classes they name exist here.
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);
        public T FindComponentTyped<T>() where T : Component { return GetComponent(typeof(T)) as T; }
        public Component FindComponentByName(string type) { return gameObject.GetComponentByName(type); }

        // The searches below and above ask the game object.
        public Component FindComponentBelow(Type type) { return gameObject.FindComponentInChildren(type); }
        public T FindComponentBelowTyped<T>() where T : Component { return (T)FindComponentBelow(typeof(T)); }
        public Component[] CollectComponentsBelow(Type type) { return CollectComponentsBelowFlagged(type, false); }
        public Component[] CollectComponentsBelowFlagged(Type type, bool includeInactive)
        {
            return gameObject.GetComponentsRecursive(type, includeInactive);
        }
        public T[] CollectComponentsBelowTyped<T>() where T : Component { return CollectComponentsBelowTypedFlagged<T>(false); }
        public T[] CollectComponentsBelowTypedFlagged<T>(bool includeInactive) where T : Component
        {
            return gameObject.GetComponentsRecursive<T>(includeInactive);
        }
        public void CollectComponentsBelowTypedList<T>(List<T> results) where T : Component { CollectComponentsBelowTypedIntoList<T>(false, results); }
        public void CollectComponentsBelowTypedIntoList<T>(bool includeInactive, List<T> results) where T : Component
        {
            gameObject.GetComponentsRecursive<T>(includeInactive, results);
        }
        public Component FindComponentAbove(Type type) { return gameObject.FindComponentInParents(type); }
        public T FindComponentAboveTyped<T>() where T : Component { return (T)FindComponentAbove(typeof(T)); }
        public Component[] CollectComponentsAbove(Type type) { return CollectComponentsAboveFlagged(type, false); }
        public Component[] CollectComponentsAboveFlagged(Type type, bool includeInactive)
        {
            return gameObject.GetComponentsRecursiveReverse(type, includeInactive);
        }
        public T[] CollectComponentsAboveTyped<T>() where T : Component { return CollectComponentsAboveTypedFlagged<T>(false); }
        public T[] CollectComponentsAboveTypedFlagged<T>(bool includeInactive) where T : Component
        {
            return gameObject.GetComponentsRecursiveReverse<T>(includeInactive);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component[] GetComponents(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component[] GetComponentsWithCorrectReturnType(Type type);
        public T[] CollectComponentsTyped<T>() where T : Component { return (T[])GetComponentsWithCorrectReturnType(typeof(T)); }

        // Arguments after the types: recursive, include inactive.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetComponentsForListInternal(Type searchType, Type listType, bool recursive, bool includeInactive,
                                                 object resultList);
        public void GetComponentsIntoList(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, typeof(Component), false, true, results);
        }
        public void CollectComponentsTypedIntoList<T>(List<T> results) where T : Component
        {
            GetComponentsForListInternal(typeof(T), typeof(T), false, true, results);
        }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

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
    }
}
