// What the test host answers for the UI kit's tests: frames, the clock, and
// the kit's shaders listed for Shader.Find.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AdvanceClock(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool RunFrame();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MapUiKitShaders();
        // Lists a new copy of a kit shader for Shader.Find under another name.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MapUiKitShaderAs(string kitName, string name);

        public static void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                AdvanceClock(0.02);
                RunFrame();
            }
        }

        // The errors and warnings logged while the action runs.
        public static List<string> Logged(System.Action action)
        {
            var messages = new List<string>();
            Application.RegisterLogCallback((message, trace, type) => {
                if (type != LogType.Log)
                    messages.Add(message);
            });
            try { action(); }
            finally { Application.RegisterLogCallback(null); }
            return messages;
        }
    }
}
