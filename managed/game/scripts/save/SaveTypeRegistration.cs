// The game's table of save handlers, built once at start-up before anything
// is saved or loaded. The order is part of the save format: handlers sharing a
// legacy code are found by it in this order (32 is the enumerations', 34 the
// decimal's).
using System;

public static class SaveTypeRegistration
{
    public static void RegisterSaveTypes()
    {
        TolqTypeTable table = new TolqTypeTable();
        TolqTypeRegistry.types = table;
        TolqTypeRegistry.lastFound = null;

        table.Add(new TolqVector2Type());
        table.Add(new TolqVector3Type());
        table.Add(new TolqVector4Type());
        table.Add(new TolqTexture2DType());
        table.Add(new TolqQuaternionType());
        table.Add(new TolqMeshType());
        table.Add(new TolqColorType());
        table.Add(new TolqColor32Type());
        table.Add(new TolqMaterialType());
        table.Add(new TolqRectType());
        table.Add(new TolqBoundsType());
        table.Add(new TolqTransformType());
        table.Add(new TolqBoxColliderType());
        table.Add(new TolqCapsuleColliderType());
        table.Add(new TolqSphereColliderType());
        table.Add(new TolqMeshColliderType());
        table.Add(new TolqBooleanType());
        table.Add(new TolqByteType());
        table.Add(new TolqCharType());
        table.Add(new TolqDecimalType());
        table.Add(new TolqDoubleType());
        table.Add(new TolqSingleType());
        table.Add(new TolqInt32Type());
        table.Add(new TolqInt64Type());
        table.Add(new TolqInt16Type());
        table.Add(new TolqStringType());
        table.Add(new TolqUInt32Type());
        table.Add(new TolqUInt64Type());
        table.Add(new TolqUInt16Type());
        // Every enumeration, entered under System.Enum.
        table.Add(new TolqEnumType());
        table.Add(new TolqMatrix4x4Type());
        table.Add(new TolqBoneWeightType());
        table.Add(new TolqSkinnedMeshRendererType());
        table.Add(new TolqSByteType());
        table.Add(new TolqSpriteType());
    }
}
