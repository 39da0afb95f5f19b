// The host's resources for the text table tests: text assets added under a
// path, and forgotten again.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern TextAsset AddTextResource(string path, byte[] bytes);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearResources();
    }
}
