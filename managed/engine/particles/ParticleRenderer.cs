// Draws the particles of the older emitter on the same game object as
// quads, optionally animated through a sprite sheet.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class ParticleRenderer : Renderer
    {
        public extern LegacyParticleShape particleRenderMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float lengthScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float velocityScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float cameraVelocityScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float maxParticleSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int uvAnimationXTile { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int uvAnimationYTile { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float uvAnimationCycles { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Rect[] uvTiles { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Older names of the same settings.
        public int uvAnimationXTileAlias { get { return uvAnimationXTile; } set { uvAnimationXTile = value; } }
        public float maxParticleSizeAlias { get { return maxParticleSize; } set { maxParticleSize = value; } }
        // Settings kept for old scripts: always 0, writes ignored.
        public float unusedSettingA { get { return 0.0f; } set { } }
        public float unusedSettingB { get { return 0.0f; } set { } }
        public float unusedSettingC { get { return 0.0f; } set { } }
    }

    public enum LegacyParticleShape
    {
        Billboard = 0,
        StretchedAhead = 1,
        SortedBillboard = 2,
        StretchedBehind = 3,
        HorizontalBillboard = 4,
        VerticalBillboard = 5,
    }
}
