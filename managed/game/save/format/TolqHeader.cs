// The parsed header of one entry. The settings record only what the entry
// itself says: whether it is encrypted, and how.

public struct TolqHeader
{
    public byte collectionType;
    public int keyType;
    public int valueType;
    public TolqSettings settings;

    public TolqHeader(byte collectionType, int keyType, int valueType, TolqSettings settings)
    {
        this.collectionType = collectionType;
        this.keyType = keyType;
        this.valueType = valueType;
        this.settings = settings;
    }
}
