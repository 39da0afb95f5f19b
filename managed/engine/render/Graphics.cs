// Drawing outside the scene's renderers: meshes queued for one frame's
// cameras or drawn at once with the pass a material activated, blits,
// render-target selection and random-write targets.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace QortaEngine
{
    // The arguments of a queued draw at a position and rotation (44 bytes).
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawMeshTRArguments
    {
        public int layer;
        public int submeshIndex;
        public Quaternion rotation;
        public Vector3 position;
        public int castShadows;
        public int receiveShadows;
    }

    // The arguments of a queued draw at a matrix (80 bytes).
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawMeshMatrixArguments
    {
        public int layer;
        public int submeshIndex;
        public Matrix4x4 matrix;
        public int castShadows;
        public int receiveShadows;
    }

    public sealed class Graphics
    {
        // A texture drawn at once in GUI pixel space (the GUI's texture draws).
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void DrawTexture(ref GUIDrawTextureArgs arguments);

        // Queued for every camera of this frame (or only the given one); the
        // block's values are copied at the call.
        // The short position form fills a record of its thread rather than a
        // local: a local record is cleared on every call before it is filled.
        // The engine copies the record at once and calls no script meanwhile.
        [ThreadStatic] static Internal_DrawMeshTRArguments t_TRArguments;

        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer)
        {
            // Filled here rather than through the longer forms: scripts call
            // this form in loops, and each hop would copy the arguments again.
            t_TRArguments.layer = layer;
            t_TRArguments.submeshIndex = 0;
            t_TRArguments.rotation = rotation;
            t_TRArguments.position = position;
            t_TRArguments.castShadows = 1;
            t_TRArguments.receiveShadows = 1;
            Internal_DrawMeshTR(ref t_TRArguments, null, material, mesh, null);
        }
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer, Camera camera)
        {
            DrawMesh(mesh, position, rotation, material, layer, camera, 0, null, true, true);
        }
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer, Camera camera, int submeshIndex)
        {
            DrawMesh(mesh, position, rotation, material, layer, camera, submeshIndex, null, true, true);
        }
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer, Camera camera, int submeshIndex, MaterialPropertyBlock properties)
        {
            DrawMesh(mesh, position, rotation, material, layer, camera, submeshIndex, properties, true, true);
        }
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer, Camera camera, int submeshIndex, MaterialPropertyBlock properties, bool castShadows, bool receiveShadows)
        {
            Internal_DrawMeshTRArguments arguments;
            arguments.layer = layer;
            arguments.submeshIndex = submeshIndex;
            arguments.rotation = rotation;
            arguments.position = position;
            arguments.castShadows = castShadows ? 1 : 0;
            arguments.receiveShadows = receiveShadows ? 1 : 0;
            Internal_DrawMeshTR(ref arguments, properties, material, mesh, camera);
        }
        // Scripts draw this form in loops, so it has an engine entry of its own
        // that takes the script's matrix where it lies and fills the defaults
        // (every camera, sub-mesh 0, no block, both shadow flags) there: a
        // record would cost a 64-byte copy and a clear, or a thread lookup.
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer)
        {
            Internal_DrawMeshMatrixDefaults(mesh, ref matrix, material, layer);
        }
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera)
        {
            DrawMesh(mesh, matrix, material, layer, camera, 0, null, true, true);
        }
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera, int submeshIndex)
        {
            DrawMesh(mesh, matrix, material, layer, camera, submeshIndex, null, true, true);
        }
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera, int submeshIndex, MaterialPropertyBlock properties)
        {
            DrawMesh(mesh, matrix, material, layer, camera, submeshIndex, properties, true, true);
        }
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera, int submeshIndex, MaterialPropertyBlock properties, bool castShadows, bool receiveShadows)
        {
            Internal_DrawMeshMatrixArguments arguments;
            FillMatrixArguments(out arguments, layer, submeshIndex, ref matrix, castShadows ? 1 : 0, receiveShadows ? 1 : 0);
            Internal_DrawMeshMatrix(ref arguments, properties, material, mesh, camera);
        }
        // The matrix goes over float by float: the JIT unrolls a copy of a
        // 4-byte-aligned value only up to 40 bytes and copies a whole matrix
        // through a call of the class library's block copy.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        static void FillMatrixArguments(out Internal_DrawMeshMatrixArguments arguments, int layer, int submeshIndex,
                                        ref Matrix4x4 matrix, int castShadows, int receiveShadows)
        {
            arguments.layer = layer;
            arguments.submeshIndex = submeshIndex;
            arguments.matrix.m00 = matrix.m00; arguments.matrix.m10 = matrix.m10; arguments.matrix.m20 = matrix.m20; arguments.matrix.m30 = matrix.m30;
            arguments.matrix.m01 = matrix.m01; arguments.matrix.m11 = matrix.m11; arguments.matrix.m21 = matrix.m21; arguments.matrix.m31 = matrix.m31;
            arguments.matrix.m02 = matrix.m02; arguments.matrix.m12 = matrix.m12; arguments.matrix.m22 = matrix.m22; arguments.matrix.m32 = matrix.m32;
            arguments.matrix.m03 = matrix.m03; arguments.matrix.m13 = matrix.m13; arguments.matrix.m23 = matrix.m23; arguments.matrix.m33 = matrix.m33;
            arguments.castShadows = castShadows;
            arguments.receiveShadows = receiveShadows;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawMeshTR(ref Internal_DrawMeshTRArguments arguments, MaterialPropertyBlock properties, Material material, Mesh mesh, Camera camera);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawMeshMatrix(ref Internal_DrawMeshMatrixArguments arguments, MaterialPropertyBlock properties, Material material, Mesh mesh, Camera camera);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_DrawMeshMatrixDefaults(Mesh mesh, ref Matrix4x4 matrix, Material material, int layer);

        public static void DrawMeshNow(Mesh mesh, Vector3 position, Quaternion rotation) { DrawMeshNow(mesh, position, rotation, -1); }
        public static void DrawMeshNow(Mesh mesh, Vector3 position, Quaternion rotation, int materialIndex)
        {
            INTERNAL_CALL_Internal_DrawMeshNow1(mesh, ref position, ref rotation, materialIndex);
        }
        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix) { DrawMeshNow(mesh, matrix, -1); }
        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix, int materialIndex)
        {
            INTERNAL_CALL_Internal_DrawMeshNow2(mesh, ref matrix, materialIndex);
        }
        public static void DrawMeshImmediate(Mesh mesh, Vector3 position, Quaternion rotation) { DrawMeshNow(mesh, position, rotation, -1); }
        public static void DrawMeshImmediate(Mesh mesh, Vector3 position, Quaternion rotation, int materialIndex) { DrawMeshNow(mesh, position, rotation, materialIndex); }
        public static void DrawMeshImmediate(Mesh mesh, Matrix4x4 matrix) { DrawMeshNow(mesh, matrix, -1); }
        public static void DrawMeshImmediate(Mesh mesh, Matrix4x4 matrix, int materialIndex) { DrawMeshNow(mesh, matrix, materialIndex); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_DrawMeshNow1(Mesh mesh, ref Vector3 position, ref Quaternion rotation, int materialIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_DrawMeshNow2(Mesh mesh, ref Matrix4x4 matrix, int materialIndex);

        public static void DrawProcedural(MeshTopology topology, int vertexCount) { DrawProcedural(topology, vertexCount, 1); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DrawProcedural(MeshTopology topology, int vertexCount, int instanceCount);
        public static void DrawProceduralIndirect(MeshTopology topology, ComputeBuffer bufferWithArgs) { DrawProceduralIndirect(topology, bufferWithArgs, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DrawProceduralIndirect(MeshTopology topology, ComputeBuffer bufferWithArgs, int argsOffset);

        // A null destination is the screen.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Blit(Texture source, RenderTexture dest);
        // Pass -1 draws every pass of the material.
        public static void Blit(Texture source, RenderTexture dest, Material mat) { Internal_BlitMaterial(source, dest, mat, -1, true); }
        public static void Blit(Texture source, RenderTexture dest, Material mat, int pass) { Internal_BlitMaterial(source, dest, mat, pass, true); }
        // Into the render target that is current.
        public static void Blit(Texture source, Material mat) { Internal_BlitMaterial(source, null, mat, -1, false); }
        public static void Blit(Texture source, Material mat, int pass) { Internal_BlitMaterial(source, null, mat, pass, false); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BlitMaterial(Texture source, RenderTexture dest, Material mat, int pass, bool setRT);
        // One texture coordinate per offset (in source texels), for every pass.
        public static void BlitMultiTap(Texture source, RenderTexture dest, Material mat, params Vector2[] offsets)
        {
            Internal_BlitMultiTap(source, dest, mat, offsets);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BlitMultiTap(Texture source, RenderTexture dest, Material mat, Vector2[] offsets);

        public static void SelectRenderTarget(RenderTexture rt) { Internal_SetRT(rt, 0, -1); }
        public static void SelectRenderTarget(RenderTexture rt, int mipLevel) { Internal_SetRT(rt, mipLevel, -1); }
        public static void SelectRenderTarget(RenderTexture rt, int mipLevel, int face) { Internal_SetRT(rt, mipLevel, face); }
        public static void SelectRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer) { Internal_SetRTBuffer(ref colorBuffer, ref depthBuffer); }
        public static void SelectRenderTarget(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer) { Internal_SetRTBuffers(colorBuffers, ref depthBuffer); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRT(RenderTexture rt, int mipLevel, int face);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRTBuffer(ref RenderBuffer colorBuffer, ref RenderBuffer depthBuffer);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRTBuffers(RenderBuffer[] colorBuffers, ref RenderBuffer depthBuffer);

        public static RenderBuffer activeColorBuffer { get { RenderBuffer value; GetActiveColorBuffer(out value); return value; } }
        public static RenderBuffer activeDepthBuffer { get { RenderBuffer value; GetActiveDepthBuffer(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetActiveColorBuffer(out RenderBuffer value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetActiveDepthBuffer(out RenderBuffer value);

        public static void SetRandomWriteTarget(int index, RenderTexture uav) { Internal_SetRandomWriteTargetRT(index, uav); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearRandomWriteTargets();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRandomWriteTargetRT(int index, RenderTexture uav);
        public static void SetRandomWriteTarget(int index, ComputeBuffer uav) { Internal_SetRandomWriteTargetBuffer(index, uav); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRandomWriteTargetBuffer(int index, ComputeBuffer uav);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetupVertexLights(Light[] lights);

        public static string legacyDeviceName { get { return SystemInfo.graphicsDeviceName; } }
        public static string legacyDeviceVendor { get { return SystemInfo.graphicsDeviceVendor; } }
        public static string legacyDeviceVersion { get { return SystemInfo.graphicsDeviceVersion; } }
        public static bool legacySupportsVertexProgram { get { return SystemInfo.supportsVertexPrograms; } }
    }
}
