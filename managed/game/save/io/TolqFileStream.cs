// A save in a file. A store never truncates the old save first: the image goes
// to a temporary file beside it (the writer's own stream when it streams to
// the file), is flushed to the disk and then replaces the old file in one
// rename, so a crash or a full disk leaves the old save whole. An append adds
// to the end of the old file instead.
using System.IO;

public class TolqFileStream : TolqStream
{
    public const string kTemporarySuffix = ".tq";

    // A writer streaming to the file owns the temporary file from its
    // creation until a store moved or removed it; a writer that goes
    // unsaved (its work raised, or it was dropped) removes it on release.
    bool m_OwnsTemporary;

    public TolqFileStream(TolqSettings settings, bool forWriting)
    {
        this.settings = settings;
        string path = settings.filenameData.absolutePath;
        if (forWriting)
        {
            if (settings.streamToFile == 1)
            {
                CreateFolder();
                stream = TolqFile.Open(path + kTemporarySuffix, 0);
                m_OwnsTemporary = true;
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

    string TargetPath { get { return settings.filenameData.absolutePath; } }
    string TemporaryPath { get { return TargetPath + kTemporarySuffix; } }
    bool StreamsToFile { get { return settings.streamToFile == 1; } }

    public override bool HasStoredData() { return TolqFile.Exists(TargetPath); }

    public override void Store()
    {
        CreateFolder();
        if (settings.fileMode == 1)
            Append();
        else
            Replace();
        m_OwnsTemporary = false;
    }

    public override void Release()
    {
        if (!m_OwnsTemporary)
            return;
        m_OwnsTemporary = false;
        if (TolqFile.Exists(TemporaryPath))
            TolqFile.Delete(TemporaryPath);
    }

    void Append()
    {
        try
        {
            using (FileStream target = TolqFile.Open(TargetPath, 1))
            {
                WriteImage(target);
                target.Flush(true);
            }
        }
        finally
        {
            if (StreamsToFile)
                TolqFile.Delete(TemporaryPath);
        }
    }

    void Replace()
    {
        string temporary = TemporaryPath;
        try
        {
            if (StreamsToFile)
                ((FileStream)stream).Flush(true);
            else
            {
                using (FileStream image = TolqFile.Open(temporary, 0))
                {
                    WriteImage(image);
                    image.Flush(true);
                }
            }
            if (TolqFile.Exists(TargetPath))
                File.Replace(temporary, TargetPath, null);
            else
                TolqFile.Move(temporary, TargetPath);
        }
        catch
        {
            // A failed store leaves the old save and no half-written image.
            if (TolqFile.Exists(temporary))
                TolqFile.Delete(temporary);
            throw;
        }
    }

    void WriteImage(Stream destination)
    {
        if (StreamsToFile)
            CopyTo(destination);
        else
            CopyAllTo(destination);
    }

    void CreateFolder()
    {
        string folder = settings.filenameData.FolderPath;
        if (folder.Length > 0 && !TolqDirectory.Exists(folder))
            TolqDirectory.CreateDirectory(folder);
    }
}
