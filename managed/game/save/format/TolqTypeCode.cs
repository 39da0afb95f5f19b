// The code bytes of an entry header: legacy one-byte type codes (0-80, read
// only), the collection codes, the cipher bytes, the terminator and the marker.
public enum TolqTypeCode : byte
{
    Array = 81,
    Dictionary = 82,
    List = 83,
    HashSet = 84,
    Queue = 85,
    Stack = 86,
    // 87-100 are read as collection codes without a meaning of their own.
    LastCollection = 100,
    Obfuscated = 121,
    Terminator = 123,
    None = 124,
    Marker = 126,
    Encrypted = 127,
    HashFollows = 255
}
