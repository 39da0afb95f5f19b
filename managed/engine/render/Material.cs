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

        public static Material Create(string scriptContents) { return new Material(scriptContents); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithString(Material mono, string contents);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithShader(Material mono, Shader shader);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithMaterial(Material mono, Material source);

        public extern Shader shader
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Color fixedNameColor { get { return GetColor(kColorProperty); } set { SetColor(kColorProperty, value); } }
        public Texture fixedNameTexture { get { return GetTexture(kTextureProperty); } set { SetTexture(kTextureProperty, value); } }
        public Vector2 fixedNameTextureOffset
        {
            get { return GetTextureOffset(kTextureProperty); }
            set { SetTextureOffset(kTextureProperty, value); }
        }
        public Vector2 fixedNameTextureScale
        {
            get { return GetTextureScale(kTextureProperty); }
            set { SetTextureScale(kTextureProperty, value); }
        }

        public void SetColor(string propertyName, Color color) { SetColor(Shader.PropertyToID(propertyName), color); }
        public void SetColor(int nameID, Color color) { INTERNAL_CALL_SetColor(this, nameID, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetColor(Material self, int nameID, ref Color color);
        public Color GetColor(string propertyName) { return GetColor(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color GetColor(int nameID);

        public void SetVector(string propertyName, Vector4 vector) { SetColor(propertyName, new Color(vector.x, vector.y, vector.z, vector.w)); }
        public void SetVector(int nameID, Vector4 vector) { SetColor(nameID, new Color(vector.x, vector.y, vector.z, vector.w)); }
        public Vector4 GetVector(string propertyName) { Color c = GetColor(propertyName); return new Vector4(c.r, c.g, c.b, c.a); }
        public Vector4 GetVector(int nameID) { Color c = GetColor(nameID); return new Vector4(c.r, c.g, c.b, c.a); }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetBuffer(string propertyName, ComputeBuffer buffer);
        public void SetTexture(string propertyName, Texture texture) { SetTexture(Shader.PropertyToID(propertyName), texture); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetTexture(int nameID, Texture texture);
        public Texture GetTexture(string propertyName) { return GetTexture(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Texture GetTexture(int nameID);

        public void SetTextureOffset(string propertyName, Vector2 offset) { INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset); }
        public Vector2 GetTextureOffset(string propertyName) { Vector2 value; Internal_GetTextureOffset(this, propertyName, out value); return value; }
        public void SetTextureScale(string propertyName, Vector2 scale) { INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale); }
        public Vector2 GetTextureScale(string propertyName) { Vector2 value; Internal_GetTextureScale(this, propertyName, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureOffset(Material mat, string name, out Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureScale(Material mat, string name, out Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);

        public void SetMatrix(string propertyName, Matrix4x4 matrix) { SetMatrix(Shader.PropertyToID(propertyName), matrix); }
        public void SetMatrix(int nameID, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, nameID, ref matrix); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(Material self, int nameID, ref Matrix4x4 matrix);
        public Matrix4x4 GetMatrix(string propertyName) { return GetMatrix(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Matrix4x4 GetMatrix(int nameID);

        public void SetFloat(string propertyName, float value) { SetFloat(Shader.PropertyToID(propertyName), value); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetFloat(int nameID, float value);
        public float GetFloat(string propertyName) { return GetFloat(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetFloat(int nameID);

        public void SetInt(string propertyName, int value) { SetFloat(propertyName, (float)value); }
        public void SetInt(int nameID, int value) { SetFloat(nameID, (float)value); }
        public int GetInt(string propertyName) { return TruncateToInt(GetFloat(propertyName)); }
        public int GetInt(int nameID) { return TruncateToInt(GetFloat(nameID)); }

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

        public bool HasProperty(string propertyName) { return HasProperty(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasProperty(int nameID);

        public string GetTag(string tag, bool searchFallbacks) { return GetTag(tag, searchFallbacks, ""); }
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
