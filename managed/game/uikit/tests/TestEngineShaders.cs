// What the test host answers for the drawing half's tests: the kit's shaders
// listed for Shader.Find, and the errors and warnings of a stretch of code.
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MapUiKitShaders();
        // Lists a new copy of a kit shader for Shader.Find under another name.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void MapUiKitShaderAs(string kitName, string name);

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
