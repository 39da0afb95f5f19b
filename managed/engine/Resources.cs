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
    }
}
