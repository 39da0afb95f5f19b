// The byte stream a writer writes into or a reader reads from, and where its
// bytes go when a writer saves. A save never edits stored data in place: the
// writer builds the whole new image here and Store commits it.
using System;
using System.IO;

public abstract class TolqStream
{
    public TolqSettings settings;
    public Stream stream;

    const string kNoFileStorage = "Tolq: files are not available on this platform; the preference store is used.";

    // The storage location's stream, or null for a location that does not
    // exist. A web address is read and written in memory; so is an
    // identifier that was refused, which keeps every operation on it away
    // from the disk and the preference store.
    public static TolqStream Create(TolqSettings settings, bool forWriting)
    {
        if (settings.filenameData.IsUrl() || settings.filenameData.refused)
            return new TolqMemoryStream(settings);
        switch (settings.saveLocation)
        {
            case TolqLocation.File:
                if (TolqDefaults.IsWebPlayerLike(QortaEngine.Application.platform))
                {
                    QortaEngine.Debug.LogLevel2(kNoFileStorage);
                    return new TolqPlayerPrefsStream(settings, forWriting);
                }
                return new TolqFileStream(settings, forWriting);
            case TolqLocation.Memory:
                return new TolqMemoryStream(settings);
            case TolqLocation.Resources:
                return new TolqResourcesStream(settings);
            case TolqLocation.PlayerPrefs:
                return new TolqPlayerPrefsStream(settings, forWriting);
            default:
                return null;
        }
    }

    public static TolqMemoryStream CreateMemory(byte[] bytes)
    {
        return new TolqMemoryStream(bytes);
    }

    public long length { get { return stream.Length; } }

    public void SetLength(long value) { stream.SetLength(value); }

    public long position
    {
        get { return stream.Position; }
        set { stream.Position = value; }
    }

    // Fills all count bytes or raises end-of-data: a short array would let a
    // damaged save read as zeros.
    public byte[] ReadBytes(int count)
    {
        if (count < 0)
            throw new ArgumentOutOfRangeException("count");
        if (stream.CanSeek && count > stream.Length - stream.Position)
            throw new EndOfStreamException();
        byte[] bytes = new byte[count];
        int filled = 0;
        while (filled < count)
        {
            int read = stream.Read(bytes, filled, count - filled);
            if (read <= 0)
                throw new EndOfStreamException();
            filled += read;
        }
        return bytes;
    }

    public virtual byte[] ReadAll()
    {
        stream.Position = 0;
        long size = stream.Length;
        if (size > int.MaxValue)
            throw new OverflowException();
        return ReadBytes((int)size);
    }

    public abstract bool HasStoredData();

    public abstract void Store();

    // Called when the writer goes away, stored or not: what a stream kept
    // aside for a store that never came is released.
    public virtual void Release() {}

    public void CopyAllTo(Stream destination)
    {
        byte[] bytes = ReadAll();
        destination.Write(bytes, 0, bytes.Length);
    }

    public void CopyTo(Stream destination)
    {
        stream.Position = 0;
        byte[] buffer = new byte[Math.Max(1, settings != null ? settings.bufferSize : TolqDefaults.defaultBufferSize)];
        int read;
        while ((read = stream.Read(buffer, 0, buffer.Length)) >= 1)
            destination.Write(buffer, 0, read);
    }
}
