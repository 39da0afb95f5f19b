// What the test host answers for the save tests: the platform the engine
// reports, and text assets among the build's resources.
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static class TestEngine
    {
        // A negative code gives the host's own platform back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPlatform(int code, bool webPlayer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddResource(string path, Object asset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TextAsset AddTextResource(string path, byte[] bytes);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern MonoBehaviour AddScriptObject(string name, System.Type type);

        // A new active game object carrying a new T.
        public static T AddScript<T>(string name) where T : MonoBehaviour
        {
            return (T)AddScriptObject(name, typeof(T));
        }
    }
}
