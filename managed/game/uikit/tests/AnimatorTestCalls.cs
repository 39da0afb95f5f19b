// The test host's maker of the demo's bent strip under its Animator.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static class AnimatorTestCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern GameObject MakeBentStrip();
    }
}
