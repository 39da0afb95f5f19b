// What the test host answers for the kit's pixel tests: a real OpenGL ES
// device on Mesa in place of the recording one, and a render texture's pixels.
using System.Runtime.CompilerServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        // 2 or 3: the OpenGL ES version; false when Mesa has none. The kit's
        // shaders are parsed for the device.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool OpenMesaDevice(int version);
        // Back to the recording device; whatever was made on Mesa is destroyed first.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CloseMesaDevice();
        // RGBA bytes, bottom row first.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern byte[] ReadTexturePixels(RenderTexture texture);

        // Mesa runs must not skip where the run requires it (QORTA_REQUIRE_GL).
        public static bool MesaRequired()
        {
            string value = System.Environment.GetEnvironmentVariable("QORTA_REQUIRE_GL");
            return !string.IsNullOrEmpty(value) && value != "0";
        }
    }
}
