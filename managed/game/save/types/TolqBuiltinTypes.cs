// The handlers of the stored types that come with the save kit. Each checks
// the run-time type of the value before the writer is called, so a refused
// value leaves nothing behind, and hands the value to the writer's or the
// reader's operation for its type.
using System;
using QortaEngine;

public sealed class TolqVector2Type : TolqType
{
    public TolqVector2Type() : base(typeof(Vector2)) { key = 10; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<Vector2>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadVector2(); }
}

public sealed class TolqVector3Type : TolqType
{
    public TolqVector3Type() : base(typeof(Vector3)) { key = 11; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<Vector3>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadVector3(); }
}

public sealed class TolqVector4Type : TolqType
{
    public TolqVector4Type() : base(typeof(Vector4)) { key = 12; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<Vector4>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadVector4(); }
}

public sealed class TolqTexture2DType : TolqType
{
    public TolqTexture2DType() : base(typeof(Texture2D)) { key = 17; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<Texture2D>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadTexture2D(); }
}

public sealed class TolqQuaternionType : TolqType
{
    public TolqQuaternionType() : base(typeof(Quaternion)) { key = 14; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<Quaternion>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadQuaternion(); }
}

public sealed class TolqMeshType : TolqType
{
    public TolqMeshType() : base(typeof(Mesh)) { key = 15; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<Mesh>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadMesh(); }
}

public sealed class TolqColorType : TolqType
{
    public TolqColorType() : base(typeof(Color)) { key = 13; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<Color>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadColor(); }
}

public sealed class TolqColor32Type : TolqType
{
    public TolqColor32Type() : base(typeof(Color32)) { key = 26; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<Color32>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadColor32(); }
}

public sealed class TolqMaterialType : TolqType
{
    public TolqMaterialType() : base(typeof(Material)) { key = 27; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<Material>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadMaterial(); }
}

public sealed class TolqRectType : TolqType
{
    public TolqRectType() : base(typeof(Rect)) { key = 29; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<Rect>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadRect(); }
}

public sealed class TolqBoundsType : TolqType
{
    public TolqBoundsType() : base(typeof(Bounds)) { key = 30; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<Bounds>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadBounds(); }
}

public sealed class TolqTransformType : TolqType
{
    public TolqTransformType() : base(typeof(Transform)) { key = 16; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<Transform>(value)); }

    // A new game object whose transform takes the stored pose.
    public override object Read(TolqReader reader) { return ReadOnNewObject<Transform>(reader.ReadTransform); }

    public override void ReadInto(TolqReader reader, object existing) { reader.ReadTransform((Transform)existing); }
}

public sealed class TolqBooleanType : TolqType
{
    public TolqBooleanType() : base(typeof(bool)) { key = 9; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<bool>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadBoolean(); }
}

public sealed class TolqByteType : TolqType
{
    public TolqByteType() : base(typeof(byte)) { key = 0; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<byte>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadByte(); }
}

public sealed class TolqCharType : TolqType
{
    public TolqCharType() : base(typeof(char)) { key = 19; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<char>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadChar(); }
}

public sealed class TolqDecimalType : TolqType
{
    public TolqDecimalType() : base(typeof(decimal)) { key = 34; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<decimal>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadDecimal(); }
}

public sealed class TolqDoubleType : TolqType
{
    public TolqDoubleType() : base(typeof(double)) { key = 8; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<double>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadDouble(); }
}

public sealed class TolqSingleType : TolqType
{
    public TolqSingleType() : base(typeof(float)) { key = 6; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<float>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadSingle(); }
}

public sealed class TolqInt32Type : TolqType
{
    public TolqInt32Type() : base(typeof(int)) { key = 2; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<int>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadInt32(); }
}

public sealed class TolqInt64Type : TolqType
{
    public TolqInt64Type() : base(typeof(long)) { key = 7; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<long>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadInt64(); }
}

public sealed class TolqInt16Type : TolqType
{
    public TolqInt16Type() : base(typeof(short)) { key = 4; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<short>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadInt16(); }
}

public sealed class TolqStringType : TolqType
{
    public TolqStringType() : base(typeof(string)) { key = 1; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<string>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadString(); }
}

public sealed class TolqUInt32Type : TolqType
{
    public TolqUInt32Type() : base(typeof(uint)) { key = 3; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<uint>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadUInt32(); }
}

public sealed class TolqUInt64Type : TolqType
{
    public TolqUInt64Type() : base(typeof(ulong)) { key = 20; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<ulong>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadUInt64(); }
}

public sealed class TolqUInt16Type : TolqType
{
    public TolqUInt16Type() : base(typeof(ushort)) { key = 5; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<ushort>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadUInt16(); }
}

// Any enumeration over Int32, stored as its number; reading gives the boxed
// Int32 and the typed read converts it to the caller's enumeration.
public sealed class TolqEnumType : TolqType
{
    public TolqEnumType() : base(typeof(Enum)) { key = 32; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<int>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadInt32(); }
}

public sealed class TolqMatrix4x4Type : TolqType
{
    public TolqMatrix4x4Type() : base(typeof(Matrix4x4)) { key = 32; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<Matrix4x4>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadMatrix4x4(); }
}

public sealed class TolqBoneWeightType : TolqType
{
    public TolqBoneWeightType() : base(typeof(BoneWeight)) { key = 33; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<BoneWeight>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadBoneWeight(); }
}

public sealed class TolqSkinnedMeshRendererType : TolqType
{
    public TolqSkinnedMeshRendererType() : base(typeof(SkinnedMeshRenderer)) { key = 34; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<SkinnedMeshRenderer>(value)); }

    // A renderer on a new game object, filled from the record.
    public override object Read(TolqReader reader)
    {
        return ReadOnNewObject<SkinnedMeshRenderer>(reader.ReadSkinnedMeshRenderer);
    }

    public override void ReadInto(TolqReader reader, object existing)
    {
        reader.ReadSkinnedMeshRenderer(Check<SkinnedMeshRenderer>(existing));
    }
}

public sealed class TolqSByteType : TolqType
{
    public TolqSByteType() : base(typeof(sbyte)) { key = 32; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Unbox<sbyte>(value)); }
    public override object Read(TolqReader reader) { return reader.ReadSByte(); }
}
