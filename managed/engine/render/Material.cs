// A shader with its property values. Properties by name resolve the name to
// its ID on every call; vectors are stored as the colour of the same name and
// integers as floats (read back truncated toward zero).
using System.Runtime.CompilerServices;

namespace QortaEngine
{
    public class Material : Object
    {
        const string kColorProperty = "_Color";
        const string kTextureProperty = "_MainTex";

        // A material whose shader is compiled from the text.
        public Material(string contents) { Internal_CreateWithString(this, contents); }
        public Material(Shader shader) { Internal_CreateWithShader(this, shader); }
        // A copy of another material.
        public Material(Material source) { Internal_CreateWithMaterial(this, source); }
        // For the engine's own derived materials, which the engine makes.
        internal Material() { }

        public static Material CreateFromString(string scriptContents) { return new Material(scriptContents); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithString(Material mono, string contents);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithShader(Material mono, Shader shader);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithMaterial(Material mono, Material source);

        public extern Shader shader
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Color fixedNameColor { get { return GetColorByName(kColorProperty); } set { SetColorByName(kColorProperty, value); } }
        public Texture fixedNameTexture { get { return GetTextureByName(kTextureProperty); } set { SetTextureByName(kTextureProperty, value); } }
        public Vector2 fixedNameTextureOffset
        {
            get { return TextureOffsetByName(kTextureProperty); }
            set { SetTextureOffsetByName(kTextureProperty, value); }
        }
        public Vector2 fixedNameTextureScale
        {
            get { return TextureScaleByName(kTextureProperty); }
            set { SetTextureScaleByName(kTextureProperty, value); }
        }

        public void SetColorByName(string propertyName, Color color) { SetColorById(Shader.PropertyToID(propertyName), color); }
        public void SetColorById(int nameID, Color color) { INTERNAL_CALL_SetColor(this, nameID, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetColor(Material self, int nameID, ref Color color);
        public Color GetColorByName(string propertyName) { return GetColor(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color GetColor(int nameID);

        public void SetVectorByName(string propertyName, Vector4 vector) { SetColorByName(propertyName, new Color(vector.x, vector.y, vector.z, vector.w)); }
        public void SetVectorById(int nameID, Vector4 vector) { SetColorById(nameID, new Color(vector.x, vector.y, vector.z, vector.w)); }
        public Vector4 GetVectorByName(string propertyName) { Color c = GetColorByName(propertyName); return new Vector4(c.r, c.g, c.b, c.a); }
        public Vector4 GetVectorById(int nameID) { Color c = GetColor(nameID); return new Vector4(c.r, c.g, c.b, c.a); }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetBuffer(string propertyName, ComputeBuffer buffer);
        public void SetTextureByName(string propertyName, Texture texture) { SetTexture(Shader.PropertyToID(propertyName), texture); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetTexture(int nameID, Texture texture);
        public Texture GetTextureByName(string propertyName) { return GetTexture(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Texture GetTexture(int nameID);

        public void SetTextureOffsetByName(string propertyName, Vector2 offset) { INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset); }
        public Vector2 TextureOffsetByName(string propertyName) { Vector2 value; Internal_GetTextureOffset(this, propertyName, out value); return value; }
        public void SetTextureScaleByName(string propertyName, Vector2 scale) { INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale); }
        public Vector2 TextureScaleByName(string propertyName) { Vector2 value; Internal_GetTextureScale(this, propertyName, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureOffset(Material mat, string name, out Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureScale(Material mat, string name, out Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);

        public void SetMatrixByName(string propertyName, Matrix4x4 matrix) { SetMatrixById(Shader.PropertyToID(propertyName), matrix); }
        public void SetMatrixById(int nameID, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, nameID, ref matrix); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(Material self, int nameID, ref Matrix4x4 matrix);
        public Matrix4x4 GetMatrixByName(string propertyName) { return GetMatrix(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Matrix4x4 GetMatrix(int nameID);

        public void SetFloatByName(string propertyName, float value) { SetFloat(Shader.PropertyToID(propertyName), value); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetFloat(int nameID, float value);
        public float GetFloatByName(string propertyName) { return GetFloat(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetFloat(int nameID);

        public void SetIntByName(string propertyName, int value) { SetFloatByName(propertyName, (float)value); }
        public void SetIntById(int nameID, int value) { SetFloat(nameID, (float)value); }
        public int GetIntByName(string propertyName) { return TruncateToInt(GetFloatByName(propertyName)); }
        public int GetIntById(int nameID) { return TruncateToInt(GetFloat(nameID)); }

        // Toward zero, saturating at the int range; not-a-number reads 0.
        static int TruncateToInt(float value)
        {
            if (float.IsNaN(value))
                return 0;
            if (value >= 2147483647f)
                return int.MaxValue;
            if (value <= -2147483648f)
                return int.MinValue;
            return (int)value;
        }

        public bool HasPropertyByName(string propertyName) { return HasProperty(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasProperty(int nameID);

        public string GetTagNoDefault(string tag, bool searchFallbacks) { return GetTag(tag, searchFallbacks, ""); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string GetTag(string tag, bool searchFallbacks, string defaultValue);

        // Floats and vectors blended from start to end; t is clamped to 0..1.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Lerp(Material start, Material end, float t);

        public extern int passCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool SetPass(int pass);

        // A negative queue gives the shader's queue again.
        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CopyPropertiesFromMaterial(Material mat);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void EnableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DisableKeyword(string keyword);

        public extern string[] shaderKeywords
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
