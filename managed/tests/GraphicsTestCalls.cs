// Engine states the Graphics, Camera and RenderSettings tests read that no
// getter shows: queued one-frame draws and a camera's replacement and targets.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using QortaEngine;

namespace QortaEngine.Tests
{
    [StructLayout(LayoutKind.Sequential)]
    struct QueuedDrawRecord
    {
        public int layer;
        public int subMeshIndex;
        public int castShadows;
        public int receiveShadows;
        public int materialInstanceID;
        public int meshInstanceID;
        public int hasPropertyBlock;
        public Matrix4x4 matrix;
    }

    static class GraphicsTestCalls
    {
        // The one-frame draws of the camera, or of every camera when null.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int QueuedDrawCount(Camera camera);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearQueuedDraws(Camera camera);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool ReadQueuedDraw(Camera camera, int index, out QueuedDrawRecord record);
        // A float of the draw's own block; NaN without one.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float QueuedDrawFloat(Camera camera, int index, int nameID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ReplacementShaderID(Camera camera);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string ReplacementTag(Camera camera);
        // Explicit colour surfaces set, plus 100 with an explicit depth surface (0: the back buffer).
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ExplicitColorSurfaces(Camera camera);
        // A record's size (empty field) or a field's offset: as the engine reads
        // the record by its managed name, and as the runtime lays out the type.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int NativeRecordFigure(string record, string field);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ManagedRecordFigure(System.Type type, string field);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ManagedRecordAlignment(System.Type type);
    }
}
