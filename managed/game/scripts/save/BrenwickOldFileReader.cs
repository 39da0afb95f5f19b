// A legacy read from a save file: streamed when the settings ask for it,
// otherwise read into memory first.
using System.IO;

public class BrenwickOldFileReader : BrenwickOldReader
{
    const int kBufferSize = 8192;

    public BrenwickOldFileReader(BrenwickOldSettings settings) : base(Open(settings), settings) {}

    public BrenwickOldFileReader(string identifier) : this(new BrenwickOldSettings(identifier)) {}

    static Stream Open(BrenwickOldSettings settings)
    {
        string path = settings.filenameData.absolutePath;
        if (settings.streamFromFile != 0)
            return new FileStream(path, FileMode.Open, FileAccess.ReadWrite, FileShare.Read, kBufferSize);
        return new MemoryStream(File.ReadAllBytes(path));
    }
}
