// Shaders as scripts find them, the process's shader keywords and
// level-of-detail limit, and the global properties every material sees.
// Properties by name resolve the name to its ID on every call.
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public sealed class Shader : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Shader Find(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Shader FindBuiltin(string name);

        public extern bool isSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EnableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DisableKeyword(string keyword);

        public extern int maximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int globalMaximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int renderQueue { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void SetGlobalColorByName(string propertyName, Color color) { SetGlobalColorById(PropertyToID(propertyName), color); }
        public static void SetGlobalColorById(int nameID, Color color) { INTERNAL_CALL_SetGlobalColor(nameID, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalColor(int nameID, ref Color color);

        public static void SetGlobalVectorByName(string propertyName, Vector4 vec) { SetGlobalColorByName(propertyName, vec); }
        public static void SetGlobalVectorById(int nameID, Vector4 vec) { SetGlobalColorById(nameID, vec); }

        public static void SetGlobalFloatByName(string propertyName, float value) { SetGlobalFloat(PropertyToID(propertyName), value); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalFloat(int nameID, float value);

        public static void SetGlobalIntByName(string propertyName, int value) { SetGlobalFloatByName(propertyName, (float)value); }
        public static void SetGlobalIntById(int nameID, int value) { SetGlobalFloat(nameID, (float)value); }

        public static void SetGlobalTextureByName(string propertyName, Texture tex) { SetGlobalTexture(PropertyToID(propertyName), tex); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTexture(int nameID, Texture tex);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalBuffer(string propertyName, ComputeBuffer buffer);

        public static void SetGlobalMatrixByName(string propertyName, Matrix4x4 mat) { SetGlobalMatrixById(PropertyToID(propertyName), mat); }
        public static void SetGlobalMatrixById(int nameID, Matrix4x4 mat) { INTERNAL_CALL_SetGlobalMatrix(nameID, ref mat); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalMatrix(int nameID, ref Matrix4x4 mat);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTexGenMode(string propertyName, int mode);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTextureMatrixName(string propertyName, string matrixName);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int PropertyToID(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void WarmupAllShaders();
    }
}
