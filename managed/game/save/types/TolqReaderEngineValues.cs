// The reader's side of the engine value encodings. A component record reads
// the properties its count byte announces, up to those this reader knows, and
// leaves the rest of the record unread.
using System;
using QortaEngine;

public partial class TolqReader
{
    const int kTransformProperties = 4;
    const int kTextureProperties = 5;
    const int kMaterialProperties = 2;
    const int kSkinnedMeshRendererProperties = 1;
    const string kMissingShader = "A saved material's shader is not here: ";
    const string kUndefinedTag = "A saved transform's tag is not defined here and was left unchanged: ";

    public Vector2 ReadVector2()
    {
        float x = ReadSingle();
        return new Vector2(x, ReadSingle());
    }

    public Vector3 ReadVector3()
    {
        float x = ReadSingle();
        float y = ReadSingle();
        return new Vector3(x, y, ReadSingle());
    }

    public Vector4 ReadVector4()
    {
        float x = ReadSingle();
        float y = ReadSingle();
        float z = ReadSingle();
        return new Vector4(x, y, z, ReadSingle());
    }

    public Quaternion ReadQuaternion()
    {
        float x = ReadSingle();
        float y = ReadSingle();
        float z = ReadSingle();
        return new Quaternion(x, y, z, ReadSingle());
    }

    public Color ReadColor()
    {
        float r = ReadSingle();
        float g = ReadSingle();
        float b = ReadSingle();
        return new Color(r, g, b, ReadSingle());
    }

    public Color32 ReadColor32()
    {
        byte r = ReadByte();
        byte g = ReadByte();
        byte b = ReadByte();
        return new Color32(r, g, b, ReadByte());
    }

    public Rect ReadRect()
    {
        float x = ReadSingle();
        float y = ReadSingle();
        float width = ReadSingle();
        return new Rect(x, y, width, ReadSingle());
    }

    public Bounds ReadBounds()
    {
        Vector3 center = ReadVector3();
        return new Bounds(center, ReadVector3());
    }

    public Matrix4x4 ReadMatrix4x4()
    {
        Matrix4x4 matrix = new Matrix4x4();
        for (int column = 0; column < 4; ++column)
            matrix.SetColumn(column, ReadVector4());
        return matrix;
    }

    public BoneWeight ReadBoneWeight()
    {
        BoneWeight weight = new BoneWeight();
        weight.boneIndex0 = ReadInt32();
        weight.boneIndex1 = ReadInt32();
        weight.boneIndex2 = ReadInt32();
        weight.boneIndex3 = ReadInt32();
        weight.weight0 = ReadSingle();
        weight.weight1 = ReadSingle();
        weight.weight2 = ReadSingle();
        weight.weight3 = ReadSingle();
        return weight;
    }

    // Sets the world position, then the world rotation, the local scale and
    // the owner's tag, as far as the record holds them.
    public void ReadTransform(Transform transform)
    {
        if (transform == null)
            throw new NullReferenceException("A saved transform needs a transform to be read into.");
        int count = Math.Min((int)ReadByte(), kTransformProperties);
        if (count >= 1)
            transform.position = ReadVector3();
        if (count >= 2)
            transform.rotation = ReadQuaternion();
        if (count >= 3)
            transform.localScale = ReadVector3();
        if (count >= 4)
            SetTag(transform, ReadString());
    }

    // A tag this build does not define (a save from another build, or damaged
    // bytes) costs the tag only: the pose is restored and the read goes on.
    static void SetTag(Transform transform, string tag)
    {
        try
        {
            transform.tag = tag;
        }
        catch (QortaException)
        {
            Debug.LogLevel2(kUndefinedTag + tag);
        }
    }

    // A new, empty texture: the stored image decoded into it, then the
    // sampling settings the record holds (a record of no properties leaves it
    // empty). An image the engine cannot decode leaves the texture as the
    // engine's image loading leaves it; a setting outside its enumeration is
    // damaged data. A texture that could not be filled is destroyed before
    // the error goes on.
    public Texture2D ReadTexture2D()
    {
        Texture2D texture = new Texture2D(0, 0);
        try
        {
            int count = Math.Min((int)ReadByte(), kTextureProperties);
            if (count >= 1)
                texture.LoadImage(stream.ReadBytes(ReadCount(1)));
            if (count >= 2)
                texture.filterMode = Defined<TextureFilter>(ReadInt32());
            if (count >= 3)
                texture.anisoLevel = ReadInt32();
            if (count >= 4)
                texture.wrapMode = Defined<TextureWrap>(ReadInt32());
            if (count >= 5)
                texture.mipMapBias = ReadSingle();
        }
        catch
        {
            QortaEngine.Object.DestroyImmediateDefault(texture);
            throw;
        }
        return texture;
    }

    static T Defined<T>(int value)
    {
        if (!Enum.IsDefined(typeof(T), value))
            throw new TolqFormatException();
        return (T)Enum.ToObject(typeof(T), value);
    }

    // A new mesh from the stored flags (which become this reader's mesh
    // flags), the vertices and triangles and each part the flags announce;
    // without normals the engine computes them. A part stored empty leaves
    // the mesh without it. A mesh that could not be filled is destroyed
    // before the error goes on.
    public Mesh ReadMesh()
    {
        byte[] flags = new byte[ReadByte()];
        for (int i = 0; i < flags.Length; ++i)
            flags[i] = ReadByte();
        settings.SetMeshFlags(flags);
        Mesh mesh = new Mesh();
        try
        {
            TolqType vector3 = new TolqVector3Type(), int32 = new TolqInt32Type();
            mesh.vertices = ReadArray<Vector3>(vector3);
            mesh.triangles = ReadArray<int>(int32);
            if (settings.saveSubmeshes)
            {
                int count = ReadInt32();
                mesh.subMeshCount = count;
                for (int i = 0; i < count; ++i)
                    mesh.SetTriangles(ReadArray<int>(int32), i);
            }
            if (settings.saveSkinning)
            {
                Matrix4x4[] bindposes = ReadArray<Matrix4x4>();
                BoneWeight[] weights = ReadArray<BoneWeight>();
                if (bindposes.Length > 0)
                    mesh.bindposes = bindposes;
                if (weights.Length > 0)
                    mesh.boneWeights = weights;
            }
            if (settings.saveNormals)
            {
                Vector3[] normals = ReadArray<Vector3>(vector3);
                if (normals.Length > 0)
                    mesh.normals = normals;
            }
            else
            {
                mesh.RecalculateNormals();
            }
            if (settings.saveUV)
                SetIfAny(ReadArray<Vector2>(new TolqVector2Type()), a => mesh.uv = a);
            if (settings.saveUV2)
                SetIfAny(ReadArray<Vector2>(new TolqVector2Type()), a => mesh.uv2 = a);
            if (settings.saveTangents)
                SetIfAny(ReadArray<Vector4>(new TolqVector4Type()), a => mesh.tangents = a);
            if (settings.saveColors)
                SetIfAny(ReadArray<Color32>(new TolqColor32Type()), a => mesh.colors32 = a);
        }
        catch
        {
            QortaEngine.Object.DestroyImmediateDefault(mesh);
            throw;
        }
        return mesh;
    }

    static void SetIfAny<T>(T[] values, Action<T[]> set)
    {
        if (values.Length > 0)
            set(values);
    }

    // A new material on the shader of the stored name, its main colour and
    // its textures with their offsets and scales, as far as the record holds
    // them.
    public Material ReadMaterial()
    {
        string shaderName = ReadString();
        Shader shader = Shader.Find(shaderName);
        // A damaged name or a shader this build lacks: the save cannot be
        // read as written, which is the format's error; the name is logged.
        if (shader == null)
        {
            Debug.LogLevel2(kMissingShader + shaderName);
            throw new TolqFormatException();
        }
        Material material = new Material(shader);
        try
        {
            int count = Math.Min((int)ReadByte(), kMaterialProperties);
            if (count >= 1 && ReadBoolean())
                material.SetColorByName(TolqWriter.MaterialColorName, ReadColor());
            if (count >= 2)
            {
                int textures = ReadInt32();
                for (int i = 0; i < textures; ++i)
                {
                    string name = ReadString();
                    material.SetTextureByName(name, ReadTexture2D());
                    material.SetTextureOffsetByName(name, ReadVector2());
                    material.SetTextureScaleByName(name, ReadVector2());
                }
            }
        }
        catch
        {
            QortaEngine.Object.DestroyImmediateDefault(material);
            throw;
        }
        return material;
    }

    // Sets the bones, the local bounds, the quality, the shared mesh and the
    // weight of each of that mesh's blend shapes; a record of no properties
    // leaves the renderer as it was.
    public void ReadSkinnedMeshRenderer(SkinnedMeshRenderer renderer)
    {
        if (renderer == null)
            throw new NullReferenceException("A saved skinned mesh renderer needs a renderer to be read into.");
        int count = Math.Min((int)ReadByte(), kSkinnedMeshRendererProperties);
        if (count < 1)
            return;
        renderer.bones = ReadArray<Transform>();
        renderer.localBounds = ReadBounds();
        renderer.quality = Defined<SkinBoneLimit>(ReadInt32());
        Mesh mesh = ReadMesh();
        renderer.sharedMesh = mesh;
        for (int i = 0; i < mesh.blendShapeCount; ++i)
            renderer.SetBlendShapeWeight(i, ReadSingle());
    }
}
