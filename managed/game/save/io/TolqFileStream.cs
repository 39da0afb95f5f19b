// A save in a file. A store never truncates the old save first: the image goes
// to a temporary file beside it (the writer's own stream when it streams to
// the file), is flushed to the disk and then replaces the old file in one
// rename, so a crash or a full disk leaves the old save whole. An append adds
// to the end of the old file instead, and cuts a failed append off again.
using System;
using System.IO;

public class TolqFileStream : TolqStream
{
    public const string kTemporarySuffix = ".tq";
    // Tries at a free temporary name before the store gives up.
    const int kTemporaryAttempts = 8;

    // A writer streaming to the file owns the temporary file from its
    // creation until a store moved or removed it; a writer that goes
    // unsaved (its work raised, or it was dropped) removes it on release.
    bool m_OwnsTemporary;
    string m_TemporaryPath;

    public TolqFileStream(TolqSettings settings, bool forWriting)
    {
        this.settings = settings;
        string path = settings.filenameData.absolutePath;
        if (forWriting)
        {
            if (settings.streamToFile == 1)
            {
                CreateFolder();
                stream = CreateTemporary(out m_TemporaryPath);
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
    bool StreamsToFile { get { return settings.streamToFile == 1; } }

    // The temporary file of the store under way, or null.
    public string TemporaryPath { get { return m_TemporaryPath; } }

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
        if (TolqFile.Exists(m_TemporaryPath))
            TolqFile.Delete(m_TemporaryPath);
    }

    // A temporary name of this store alone, beside the target so that the
    // final rename stays within one file system. It is created only when no
    // file has that name: no other save, and no other writer's temporary
    // file, is ever overwritten.
    FileStream CreateTemporary(out string path)
    {
        for (int attempt = 1; ; ++attempt)
        {
            path = TargetPath + "." + Guid.NewGuid().ToString("N") + kTemporarySuffix;
            try
            {
                return TolqFile.Open(path, 3);
            }
            catch (IOException)
            {
                if (attempt == kTemporaryAttempts || !TolqFile.Exists(path))
                    throw;
            }
        }
    }

    // The file is cut back to its old length when the append fails, so a
    // full disk leaves no partial entry after the old ones.
    void Append()
    {
        try
        {
            FileStream target = TolqFile.Open(TargetPath, 1);
            long oldLength = target.Length;
            try
            {
                WriteImage(target);
                target.Flush(true);
            }
            catch
            {
                TolqFile.CloseQuietly(target);
                CutBack(oldLength);
                throw;
            }
            target.Dispose();
        }
        finally
        {
            if (StreamsToFile)
                TolqFile.Delete(m_TemporaryPath);
        }
    }

    // Shortening needs no room on the disk; when even that fails the first
    // error still reaches the caller.
    void CutBack(long oldLength)
    {
        try
        {
            using (FileStream target = TolqFile.Open(TargetPath, 2))
            {
                if (target.Length > oldLength)
                    target.SetLength(oldLength);
                target.Flush(true);
            }
        }
        catch (Exception)
        {
        }
    }

    void Replace()
    {
        string temporary = m_TemporaryPath;
        try
        {
            if (StreamsToFile)
                ((FileStream)stream).Flush(true);
            else
            {
                FileStream image = CreateTemporary(out temporary);
                m_TemporaryPath = temporary;
                try
                {
                    WriteImage(image);
                    image.Flush(true);
                }
                catch
                {
                    TolqFile.CloseQuietly(image);
                    throw;
                }
                image.Dispose();
            }
            MoveOverTarget(temporary);
        }
        catch
        {
            // A failed store leaves the old save and no half-written image.
            if (temporary != null && TolqFile.Exists(temporary))
                TolqFile.Delete(temporary);
            throw;
        }
    }

    // One rename in either case; a target that another writer made in the
    // meantime is replaced like one that was there before.
    void MoveOverTarget(string temporary)
    {
        if (TolqFile.Exists(TargetPath))
        {
            TolqFile.Replace(temporary, TargetPath);
            return;
        }
        try
        {
            TolqFile.Move(temporary, TargetPath);
        }
        catch (IOException)
        {
            if (!TolqFile.Exists(TargetPath) || Directory.Exists(TargetPath))
                throw;
            TolqFile.Replace(temporary, TargetPath);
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
