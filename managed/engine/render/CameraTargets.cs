// What a camera renders into and with: explicit colour and depth buffers,
// replacement shaders and another camera's settings.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed partial class Camera
    {
        // The buffers count by the render texture they belong to; a display's
        // buffers are the back buffer.
        public void SetTargetBuffers(RenderBuffer colorBuffer, RenderBuffer depthBuffer)
        {
            SetTargetBuffersImpl(ref colorBuffer, ref depthBuffer);
        }
        // One to four colour buffers of one size.
        public void SetTargetBuffers(RenderBuffer[] colorBuffer, RenderBuffer depthBuffer)
        {
            SetTargetBuffersMRTImpl(colorBuffer, ref depthBuffer);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTargetBuffersImpl(ref RenderBuffer color, ref RenderBuffer depth);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTargetBuffersMRTImpl(RenderBuffer[] color, ref RenderBuffer depth);

        // Renders once now, every object drawn with the subshader of the shader
        // whose tag value matches the object's (all objects when the tag is empty).
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderWithShader(Shader shader, string replacementTag);
        // Keeps the replacement for every later render, until ResetReplacementShader.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetReplacementShader(Shader shader, string replacementTag);

        // Takes the other camera's placement, layer and settings.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CopyFrom(Camera other);
    }
}
