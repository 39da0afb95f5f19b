// A legacy read over bytes in memory (a decrypted value, or a test's data).
using System.IO;

public class BrenwickOldBytesReader : BrenwickOldReader
{
    public BrenwickOldBytesReader(byte[] bytes) : this(bytes, new BrenwickOldSettings("")) {}

    public BrenwickOldBytesReader(byte[] bytes, BrenwickOldSettings settings) : base(new MemoryStream(bytes), settings) {}
}
