// Procedural materials the tests need that scripts cannot make.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static class ProceduralTestCalls
    {
        // A checker of "colorA" (red) and "colorB" (blue), 2 x 2 cells over
        // 2^sizeLog2 texels a side, with a ranged float "tiles" (1-8, step
        // 0.5, one component "Count") and an enum "mode" ("Plain" 0, "Mirrored" 7).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern ProceduralMaterial NewCheckerMaterial(int sizeLog2);
    }
}
