// Helpers on the legacy one-byte type codes: readable descriptions for
// messages and the three-byte descriptors (collection, value, key) of older
// saves.
public static class TolqTypeKeys
{
    const byte kNone = (byte)TolqTypeCode.None;

    public static string DescribeType(byte collectionType, byte valueType, byte keyType)
    {
        string valueName = NameOfKey(valueType);
        string keyName = NameOfKey(keyType);
        if (collectionType == kNone)
            return valueName;
        if (keyName.Length > 0)
            return "Dictionary<" + keyName + ", " + valueName + ">";
        if (collectionType == (byte)TolqTypeCode.Array)
            return valueName + "[]";
        return ((TolqTypeCode)collectionType).ToString() + "<" + valueName + ">";
    }

    public static byte[] MakeDescriptor(byte collectionType, byte valueType, byte keyType)
    {
        return new byte[] { collectionType, valueType, keyType };
    }

    public static byte[] MakeDescriptor(TolqType valueHandler)
    {
        return MakeDescriptor(kNone, LegacyKeyOf(valueHandler), kNone);
    }

    public static byte[] MakeDescriptor(TolqType keyHandler, TolqType valueHandler)
    {
        return MakeDescriptor((byte)TolqTypeCode.Dictionary, LegacyKeyOf(valueHandler), LegacyKeyOf(keyHandler));
    }

    public static byte LegacyKeyOf(TolqType handler)
    {
        return handler != null ? handler.key : kNone;
    }

    static string NameOfKey(byte code)
    {
        if (TolqTypeRegistry.types == null)
            return "";
        TolqType handler = TolqTypeRegistry.types.FindByKey(code);
        return handler != null ? handler.type.Name : "";
    }
}
