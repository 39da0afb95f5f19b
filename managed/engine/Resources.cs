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

        // A typed copy of an array of handles; an element that is not a T
        // throws the class library's invalid-cast exception.
        internal static T[] ConvertObjects<T>(Object[] rawObjects) where T : Object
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
