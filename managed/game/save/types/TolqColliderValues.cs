// The collider records of saves: each a count byte, then its properties in
// list order (box: centre, size, trigger; capsule: centre, radius, height,
// axis, trigger; sphere: centre, radius, trigger; mesh: shared mesh, convex,
// a Boolean kept at false, trigger). A reader takes what its count announces,
// up to what it knows.
using System;
using QortaEngine;

public partial class TolqWriter
{
    public void Write(BoxCollider value)
    {
        if (value == null)
            throw new NullReferenceException("A missing box collider cannot be saved.");
        Write((byte)3);
        Write(value.center);
        Write(value.size);
        Write(value.isTrigger);
    }

    public void Write(CapsuleCollider value)
    {
        if (value == null)
            throw new NullReferenceException("A missing capsule collider cannot be saved.");
        Write((byte)5);
        Write(value.center);
        Write(value.radius);
        Write(value.height);
        Write(value.direction);
        Write(value.isTrigger);
    }

    public void Write(SphereCollider value)
    {
        if (value == null)
            throw new NullReferenceException("A missing sphere collider cannot be saved.");
        Write((byte)3);
        Write(value.center);
        Write(value.radius);
        Write(value.isTrigger);
    }

    public void Write(MeshCollider value)
    {
        if (value == null)
            throw new NullReferenceException("A missing mesh collider cannot be saved.");
        Write((byte)4);
        Write(value.sharedMesh);
        Write(value.convex);
        Write(false);
        Write(value.isTrigger);
    }
}

public partial class TolqReader
{
    static void NeedCollider(Collider collider)
    {
        if (collider == null)
            throw new NullReferenceException("A saved collider needs a collider to be read into.");
    }

    public void ReadBoxCollider(BoxCollider collider)
    {
        NeedCollider(collider);
        int count = Math.Min((int)ReadByte(), 3);
        if (count >= 1)
            collider.center = ReadVector3();
        if (count >= 2)
            collider.size = ReadVector3();
        if (count >= 3)
            collider.isTrigger = ReadBoolean();
    }

    public void ReadCapsuleCollider(CapsuleCollider collider)
    {
        NeedCollider(collider);
        int count = Math.Min((int)ReadByte(), 5);
        if (count >= 1)
            collider.center = ReadVector3();
        if (count >= 2)
            collider.radius = ReadSingle();
        if (count >= 3)
            collider.height = ReadSingle();
        if (count >= 4)
            collider.direction = ReadInt32();
        if (count >= 5)
            collider.isTrigger = ReadBoolean();
    }

    public void ReadSphereCollider(SphereCollider collider)
    {
        NeedCollider(collider);
        int count = Math.Min((int)ReadByte(), 3);
        if (count >= 1)
            collider.center = ReadVector3();
        if (count >= 2)
            collider.radius = ReadSingle();
        if (count >= 3)
            collider.isTrigger = ReadBoolean();
    }

    public void ReadMeshCollider(MeshCollider collider)
    {
        NeedCollider(collider);
        int count = Math.Min((int)ReadByte(), 4);
        if (count >= 1)
            collider.sharedMesh = ReadMesh();
        if (count >= 2)
            collider.convex = ReadBoolean();
        if (count >= 3)
            ReadBoolean();
        if (count >= 4)
            collider.isTrigger = ReadBoolean();
    }
}

public sealed class TolqBoxColliderType : TolqType
{
    public TolqBoxColliderType() : base(typeof(BoxCollider)) { key = 22; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<BoxCollider>(value)); }
    public override object Read(TolqReader reader) { return ReadOnNewObject<BoxCollider>(reader.ReadBoxCollider); }
    public override void ReadInto(TolqReader reader, object existing) { reader.ReadBoxCollider((BoxCollider)existing); }
}

public sealed class TolqCapsuleColliderType : TolqType
{
    public TolqCapsuleColliderType() : base(typeof(CapsuleCollider)) { key = 23; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<CapsuleCollider>(value)); }
    public override object Read(TolqReader reader) { return ReadOnNewObject<CapsuleCollider>(reader.ReadCapsuleCollider); }
    public override void ReadInto(TolqReader reader, object existing) { reader.ReadCapsuleCollider((CapsuleCollider)existing); }
}

public sealed class TolqSphereColliderType : TolqType
{
    public TolqSphereColliderType() : base(typeof(SphereCollider)) { key = 21; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<SphereCollider>(value)); }
    public override object Read(TolqReader reader) { return ReadOnNewObject<SphereCollider>(reader.ReadSphereCollider); }
    public override void ReadInto(TolqReader reader, object existing) { reader.ReadSphereCollider((SphereCollider)existing); }
}

public sealed class TolqMeshColliderType : TolqType
{
    public TolqMeshColliderType() : base(typeof(MeshCollider)) { key = 24; }
    public override void Write(object value, TolqWriter writer) { writer.Write(Check<MeshCollider>(value)); }
    public override object Read(TolqReader reader) { return ReadOnNewObject<MeshCollider>(reader.ReadMeshCollider); }
    public override void ReadInto(TolqReader reader, object existing) { reader.ReadMeshCollider((MeshCollider)existing); }
}
