// What the test host answers for the widget tests: passes without programs
// count as supported, so that materials of simple test shaders keep their
// main texture on the host's device.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static class RenderTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseFixedFunctionPasses();
    }
}
