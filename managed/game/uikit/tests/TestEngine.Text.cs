// What the test host answers for the text tests: the engine's dynamic fonts
// over a font file, and the fixture writer's bitmap fonts with FreeType's own
// metrics of their glyphs.
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        // A dynamic font over a font file's bytes, awake, as the built-in font is.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Font NewDynamicFont(string path, int size);
    }
}

namespace QortaEngine.Tests
{
    static partial class RenderTestCalls
    {
        // The recording device keeps passes without programs, so plain test shaders keep their properties.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseFixedFunctionPasses();
    }
}
