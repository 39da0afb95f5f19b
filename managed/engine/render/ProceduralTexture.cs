// A texture that a procedural material generates: its output kind, its
// material, and the pixels of a readable RAW output.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class ProceduralTexture : Texture
    {
        ProceduralTexture() { }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetProceduralOutputType();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern ProceduralMaterial GetProceduralMaterial();
        public extern bool hasAlpha { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasBeenGenerated();
        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // An array of the block's size (at least 1 x 1), filled from the
        // image's first rows as far as it reaches.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color32[] GetPixels32(int x, int y, int blockWidth, int blockHeight);
    }
}
