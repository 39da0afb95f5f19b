// Kit objects through a serialized file: the host writes a game object with
// its components and the given assets with the engine's write passes,
// references to the missing objects pointing at objects the file does not
// hold, and loads the game object back through the persistent manager.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject StoredAndLoaded(GameObject root, Object[] assets, Object[] missing);
    }
}
