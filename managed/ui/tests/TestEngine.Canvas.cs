// The canvas's built-in shaders listed for the host, as the data builder lists them for the player.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MapCanvasShaders();
        // A new "UI/Default" as the data builder writes it, parsed for the current (Mesa) device.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Shader NewCanvasDefaultShader();
    }
}
