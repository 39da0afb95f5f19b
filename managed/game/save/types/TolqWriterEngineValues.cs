// The writer's encodings of the engine's values and components: plain values
// as their floats or bytes in field order, components as a record whose count
// byte lets an older reader stop at the properties it knows.
using QortaEngine;

public partial class TolqWriter
{
    const byte kTransformProperties = 4;
    const byte kTextureProperties = 5;
    const byte kMaterialProperties = 2;
    const byte kSkinnedMeshRendererProperties = 1;

    // The material properties saved with their textures, in this order: the
    // engine's main texture and the texture names of our own shaders.
    public static readonly string[] MaterialTextureNames = {
        "_MainTex", "_SecondTex", "_NormalTex", "_DetailTex", "_MaskTex", "_LightTex", "_EmitTex", "_ReflectTex",
        "_Layer0Tex", "_Layer1Tex", "_Layer2Tex", "_Layer3Tex", "_LayerMaskTex", "_NoiseTex", "_RampTex", "_GlowTex",
        "_FadeTex", "_OverlayTex", "_DecalTex", "_GlossTex", "_HeightTex", "_OcclusionTex", "_SpecularTex",
        "_AlphaTex", "_BackTex" };
    public const string MaterialColorName = "_Color";

    public void Write(Vector2 value)
    {
        Write(value.x);
        Write(value.y);
    }

    public void Write(Vector3 value)
    {
        Write(value.x);
        Write(value.y);
        Write(value.z);
    }

    public void Write(Vector4 value)
    {
        Write(value.x);
        Write(value.y);
        Write(value.z);
        Write(value.w);
    }

    public void Write(Quaternion value)
    {
        Write(value.x);
        Write(value.y);
        Write(value.z);
        Write(value.w);
    }

    public void Write(Color value)
    {
        Write(value.r);
        Write(value.g);
        Write(value.b);
        Write(value.a);
    }

    public void Write(Color32 value)
    {
        Write(value.r);
        Write(value.g);
        Write(value.b);
        Write(value.a);
    }

    public void Write(Rect value)
    {
        Write(value.x);
        Write(value.y);
        Write(value.width);
        Write(value.height);
    }

    public void Write(Bounds value)
    {
        Write(value.center);
        Write(value.size);
    }

    // Column-major, as the engine keeps it.
    public void Write(Matrix4x4 value)
    {
        for (int column = 0; column < 4; ++column)
            Write(value.GetColumn(column));
    }

    // The bone indices first, unlike the in-memory layout; stored saves keep it.
    public void Write(BoneWeight value)
    {
        Write(value.boneIndex0);
        Write(value.boneIndex1);
        Write(value.boneIndex2);
        Write(value.boneIndex3);
        Write(value.weight0);
        Write(value.weight1);
        Write(value.weight2);
        Write(value.weight3);
    }

    // The world pose, the local scale and the owner's tag.
    public void Write(Transform value)
    {
        if (value == null)
            throw new System.NullReferenceException("A missing transform cannot be saved.");
        Write(kTransformProperties);
        Write(value.position);
        Write(value.rotation);
        Write(value.localScale);
        Write(value.tag);
    }

    // The image as PNG, then the sampling settings. The image is encoded
    // before the count byte, so a texture that cannot be encoded (not
    // readable) raises with nothing written.
    public void Write(Texture2D value)
    {
        if (value == null)
            throw new System.NullReferenceException("A missing texture cannot be saved.");
        byte[] png = value.EncodeToPNG();
        Write(kTextureProperties);
        Write(png.Length);
        WriteRaw(png);
        Write((int)value.filterMode);
        Write(value.anisoLevel);
        Write((int)value.wrapMode);
        Write(value.mipMapBias);
    }

    // The mesh flags of this writer's settings, then the vertices and
    // triangles and each part the flags ask for, every array through its
    // element type's handler.
    public void Write(Mesh value)
    {
        if (value == null)
            throw new System.NullReferenceException("A missing mesh cannot be saved.");
        foreach (byte flag in settings.GetMeshFlagBytes())
            Write(flag);
        WriteArray(value.vertices);
        WriteArray(value.triangles);
        if (settings.saveSubmeshes)
        {
            int count = value.subMeshCount;
            Write(count);
            for (int i = 0; i < count; ++i)
                WriteArray(value.GetTriangles(i));
        }
        if (settings.saveSkinning)
        {
            WriteArray(value.bindposes);
            WriteArray(value.boneWeights);
        }
        if (settings.saveNormals)
            WriteArray(value.normals);
        if (settings.saveUV)
            WriteArray(value.uv);
        if (settings.saveUV2)
            WriteArray(value.uv2);
        if (settings.saveTangents)
            WriteArray(value.tangents);
        if (settings.saveColors)
            WriteArray(value.colors32);
    }

    // The shader's name, the main colour when the shader has one, then the
    // 2-D textures of the listed properties with their offsets and scales.
    public void Write(Material value)
    {
        if (value == null)
            throw new System.NullReferenceException("A missing material cannot be saved.");
        Shader shader = value.shader;
        Write(shader != null ? shader.name : "");
        Write(kMaterialProperties);
        bool hasColor = value.HasPropertyByName(MaterialColorName);
        Write(hasColor);
        if (hasColor)
            Write(value.GetColorByName(MaterialColorName));
        var names = new System.Collections.Generic.List<string>();
        var textures = new System.Collections.Generic.List<Texture2D>();
        foreach (string name in MaterialTextureNames)
        {
            Texture2D texture = value.HasPropertyByName(name) ? value.GetTextureByName(name) as Texture2D : null;
            if (texture != null)
            {
                names.Add(name);
                textures.Add(texture);
            }
        }
        Write(names.Count);
        for (int i = 0; i < names.Count; ++i)
        {
            Write(names[i]);
            Write(textures[i]);
            Write(value.TextureOffsetByName(names[i]));
            Write(value.TextureScaleByName(names[i]));
        }
    }

    // The bones (each through the transform handler), the local bounds, the
    // quality, the shared mesh and one weight per blend shape of that mesh.
    public void Write(SkinnedMeshRenderer value)
    {
        if (value == null)
            throw new System.NullReferenceException("A missing skinned mesh renderer cannot be saved.");
        Mesh mesh = value.sharedMesh;
        if (mesh == null)
            throw new System.NullReferenceException("A skinned mesh renderer without a mesh cannot be saved.");
        Write(kSkinnedMeshRendererProperties);
        WriteArray(value.bones);
        Write(value.localBounds);
        Write((int)value.quality);
        Write(mesh);
        for (int i = 0; i < mesh.blendShapeCount; ++i)
            Write(value.GetBlendShapeWeight(i));
    }
}
