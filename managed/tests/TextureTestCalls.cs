// Engine states the texture tests need that scripts cannot make.
using System.Runtime.CompilerServices;

namespace QortaEngine.Tests
{
    static class TextureTestCalls
    {
        // What a download without a read-back policy clears.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetScreenReadAllowed(bool allowed);
        // The linear colour space with sRGB textures on the device, or back to gamma.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UseLinearColorSpace(bool linear);
        // Answers the size it replaces.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int SetMaxTextureSize(int size);
    }
}
