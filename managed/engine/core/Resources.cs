// Assets the player can find at run time.
using System;
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Resources
    {
        // Every loaded object of the type, hidden ones included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);

        public static T[] FindObjectsOfTypeAll<T>() where T : Object { return CastObjectArray<T>(FindObjectsOfTypeAll(typeof(T))); }

        // The first object stored in the resources under the path (compared
        // without ASCII case) that is, or whose game object has, a systemTypeInstance;
        // null when there is none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static Object LoadDefaultType(string path) { return Load(path, typeof(Object)); }

        public static T Load<T>(string path) where T : Object { return (T)Load(path, typeof(T)); }

        // Every object stored under the path (the path "a" takes "a" and
        // "a/b", not "ab"; an empty path takes all) that is, or whose game
        // object has, a systemTypeInstance.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] LoadAll(string path, Type systemTypeInstance);

        public static Object[] LoadAll(string path) { return LoadAll(path, typeof(Object)); }

        public static T[] LoadAll<T>(string path) where T : Object { return CastObjectArray<T>(LoadAll(path, typeof(T))); }

        // Loads the path's objects in the background.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ResourceRequest LoadAsync(string path, Type type);

        public static ResourceRequest LoadAsync(string path) { return LoadAsync(path, typeof(Object)); }

        public static ResourceRequest LoadAsync<T>(string path) where T : Object { return LoadAsync(path, typeof(T)); }

        // Null: assets are found by project path only in the editor.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object LoadAssetAtPath(string assetPath, Type type);

        public static T LoadAssetAtPath<T>(string assetPath) where T : Object { return (T)LoadAssetAtPath(assetPath, typeof(T)); }

        // Deletes the loaded asset; it loads again when next used. A game
        // object or component is refused with an error (Destroy removes those).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAsset(Object assetToUnload);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();

        // The engine's own resource of the type's engine class stored under the
        // path (the name is compared exactly); null when there is none or when
        // it is not of the type. An empty path throws ArgumentException
        // "Invalid path".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object GetBuiltinResource(Type type, string path);

        public static T GetBuiltinResource<T>(string path) where T : Object { return (T)GetBuiltinResource(typeof(T), path); }

        // A typed copy of an array of handles; an element that is not a T
        // throws the class library's invalid-cast exception.
        internal static T[] CastObjectArray<T>(Object[] rawObjects) where T : Object
        {
            if (rawObjects == null)
                return null;
            T[] typed = new T[rawObjects.Length];
            for (int i = 0; i < typed.Length; i++)
                typed[i] = (T)rawObjects[i];
            return typed;
        }
    }
}
