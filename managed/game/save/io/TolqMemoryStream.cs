// A save kept in memory: a writer's image is captured by Store, a reader reads
// the bytes it was given. It never merges with earlier data.
using System.IO;

public class TolqMemoryStream : TolqStream
{
    public byte[] storedBytes;

    public TolqMemoryStream(TolqSettings settings)
    {
        this.settings = settings;
        stream = new MemoryStream();
    }

    public TolqMemoryStream(byte[] bytes)
    {
        stream = new MemoryStream(bytes, 0, bytes.Length, false, true);
    }

    public TolqMemoryStream() : this(new TolqSettings()) {}

    public override bool HasStoredData() { return false; }

    public override void Store()
    {
        using (MemoryStream image = new MemoryStream())
        {
            if (settings == null || settings.streamToFile == 0)
                CopyAllTo(image);
            else
                CopyTo(image);
            storedBytes = image.ToArray();
        }
    }

    public override byte[] ReadAll()
    {
        return storedBytes ?? base.ReadAll();
    }
}
