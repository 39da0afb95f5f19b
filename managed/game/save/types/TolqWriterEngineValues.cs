// The writer's encodings of the engine's values and components: plain values
// as their floats or bytes in field order, components as a record whose count
// byte lets an older reader stop at the properties it knows.
using QortaEngine;

public partial class TolqWriter
{
    const byte kTransformProperties = 4;
    const byte kTextureProperties = 5;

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
}
