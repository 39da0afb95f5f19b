// Gives the demo's "Demo Mesh Quad" its look at start: a square mesh of side
// Size centred on the object, facing the main camera, uv (0, 0) at its lower
// left, showing a Texels × Texels texture sampled at the nearest texel, tinted
// by Tint through a property block on the renderer's unlit material (texel ×
// tint). Every frame a second copy is drawn CopyOffset away with the same
// material and block.
using QortaEngine;

public class DemoMeshQuad : MonoBehaviour
{
    public const float Size = 0.4f;
    public const int Texels = 4;
    public static readonly Color Tint = new Color(1f, 0.75f, 0.5f, 1f);
    public static readonly Vector3 CopyOffset = new Vector3(0f, -0.55f, 0f);

    // Texel (i, j), i along u and j along v (row 0 at the bottom).
    public static Color32 Texel(int i, int j)
    {
        return new Color32((byte)(40 + 64 * i), (byte)(40 + 64 * j), (byte)(255 - 32 * (i + j)), 255);
    }

    Mesh m_Mesh;
    Material m_Material;
    MaterialPropertyBlock m_Block;

    void Start()
    {
        float h = Size * 0.5f;
        m_Mesh = new Mesh();
        m_Mesh.vertices = new Vector3[] { new Vector3(-h, -h, 0f), new Vector3(-h, h, 0f), new Vector3(h, h, 0f), new Vector3(h, -h, 0f) };
        m_Mesh.uv = new Vector2[] { new Vector2(0f, 0f), new Vector2(0f, 1f), new Vector2(1f, 1f), new Vector2(1f, 0f) };
        m_Mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
        m_Mesh.RecalculateBounds();
        FindComponentTyped<MeshFilter>().sharedMesh = m_Mesh;

        Texture2D texture = new Texture2D(Texels, Texels, TextureFormat.RGBA32, false);
        texture.filterMode = TextureFilter.Point;
        texture.wrapMode = TextureWrap.Clamp;
        Color32[] texels = new Color32[Texels * Texels];
        for (int j = 0; j < Texels; ++j)
            for (int i = 0; i < Texels; ++i)
                texels[j * Texels + i] = Texel(i, j);
        texture.SetPixels32(texels);
        texture.ApplyDefault();

        MeshRenderer quad = FindComponentTyped<MeshRenderer>();
        m_Material = quad.sharedMaterial;
        if (m_Material != null)
            m_Material.fixedNameTexture = texture;
        m_Block = new MaterialPropertyBlock();
        m_Block.SetColor("_Color", Tint);
        quad.SetPropertyBlock(m_Block);
    }

    void Update()
    {
        if (m_Mesh == null || m_Material == null)
            return;
        Matrix4x4 copy = Matrix4x4.FromTRSInternal(transform.position + CopyOffset, Quaternion.identity, Vector3.one);
        Graphics.DrawMesh(m_Mesh, copy, m_Material, gameObject.layer, null, 0, m_Block);
    }
}
