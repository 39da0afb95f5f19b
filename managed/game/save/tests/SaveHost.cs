// What the test host answers for the save tests: the platform the engine
// reports, text assets and prefabs among the build's resources, shaders by
// name, the web back end, clips' samples and frames.
using System;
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

        // A prefab under the path with one component of each script class
        // (never awake itself); and a build without resources again.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject AddResourcePrefab(string path, Type[] scripts);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearResources();

        // Lists a shader of the text for Shader.Find under the name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MapShaderText(string name, string text);

        // The player's web back end (on) or none (off).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseDeviceDownloads(bool on);

        // A clip's samples as the engine reads them back; null when it has no sound.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float[] ClipSamples(AudioClip clip);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AdvanceClock(double seconds);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool RunFrame();

        public static void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                AdvanceClock(0.02);
                RunFrame();
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern MonoBehaviour AddScriptObject(string name, System.Type type);

        // A new active game object carrying a new T.
        public static T AddScript<T>(string name) where T : MonoBehaviour
        {
            return (T)AddScriptObject(name, typeof(T));
        }
    }

    static class DeviceTestCalls
    {
        // An audio manager whose kit renders nowhere (on), or none (off); true when the kit runs.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool UseOfflineAudio(bool on);
    }
}
