// Marks a game object as a tree prefab; the engine feeds its wind.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Tree : Component
    {
        public extern Object data
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
