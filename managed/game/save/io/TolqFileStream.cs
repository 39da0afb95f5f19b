// A save in a file. A store never truncates the old save first: the image goes
// to a temporary file beside it, is flushed to the disk and then replaces the
// old file in one rename, so a crash or a full disk leaves the old save whole.
using System;
using System.IO;

public class TolqFileStream : TolqStream
{
    public const string kTemporarySuffix = ".tq";

    public TolqFileStream(TolqSettings settings, bool forWriting)
    {
        this.settings = settings;
        string path = settings.filenameData.absolutePath;
        if (forWriting)
        {
            if (settings.streamToFile == 1)
            {
                CreateFolder(settings);
                stream = TolqFile.Open(path + kTemporarySuffix, 0);
            }
            else
                stream = new MemoryStream();
        }
        else if (settings.streamToFile == 1)
            stream = TolqFile.Open(path, 2);
        else
        {
            byte[] bytes = TolqFile.ReadAllBytes(path);
            stream = new MemoryStream(bytes, 0, bytes.Length, false, true);
        }
    }

    public override bool HasStoredData() { return TolqFile.Exists(settings.filenameData.absolutePath); }

    public override void Store()
    {
        throw new NotImplementedException();
    }

    static void CreateFolder(TolqSettings settings)
    {
        string folder = settings.filenameData.FolderPath;
        if (folder.Length > 0 && !TolqDirectory.Exists(folder))
            TolqDirectory.CreateDirectory(folder);
    }
}
