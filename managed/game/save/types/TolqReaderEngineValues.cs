// The reader's side of the engine value encodings. A component record reads
// the properties its count byte announces, up to those this reader knows, and
// leaves the rest of the record unread.
using System;
using QortaEngine;

public partial class TolqReader
{
    const int kTransformProperties = 4;
    const int kTextureProperties = 5;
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
            Debug.LogError(kUndefinedTag + tag);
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
                texture.filterMode = Defined<FilterMode>(ReadInt32());
            if (count >= 3)
                texture.anisoLevel = ReadInt32();
            if (count >= 4)
                texture.wrapMode = Defined<TextureWrapMode>(ReadInt32());
            if (count >= 5)
                texture.mipMapBias = ReadSingle();
        }
        catch
        {
            QortaEngine.Object.DestroyImmediate(texture);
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
}
