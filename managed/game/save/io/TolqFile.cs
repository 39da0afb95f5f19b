// The serializer's only way to the file system: each call forwards to the
// platform's file or directory operation, whose errors reach the caller.
using System;
using System.IO;

public static class TolqFile
{
    // Every file stream the serializer opens comes from here, so that a test
    // can stand a full or failing disk in front of the real one.
    public static Func<string, FileMode, FileStream> openStream = (path, mode) => new FileStream(path, mode);

    public static void Delete(string path) { File.Delete(path); }
    public static bool Exists(string path) { return File.Exists(path); }
    public static void Move(string source, string destination) { File.Move(source, destination); }
    public static void Replace(string source, string destination) { File.Replace(source, destination, null); }
    public static byte[] ReadAllBytes(string path) { return File.ReadAllBytes(path); }

    // 0 creates or truncates, 1 appends (creating a missing file), 3 creates
    // a file that must not exist yet, anything else opens an existing file.
    public static FileStream Open(string path, int mode)
    {
        if (mode == 0)
            return openStream(path, FileMode.Create);
        if (mode == 1)
            return openStream(path, FileMode.Append);
        if (mode == 3)
            return openStream(path, FileMode.CreateNew);
        return openStream(path, FileMode.Open);
    }

    // Closes the stream and gives back what closing raised instead of
    // throwing it, so that a failure already on its way is not replaced.
    public static Exception CloseQuietly(Stream stream)
    {
        if (stream == null)
            return null;
        try
        {
            stream.Dispose();
            return null;
        }
        catch (Exception e)
        {
            return e;
        }
    }

    public static void DisposeReader(BinaryReader reader) { ((System.IDisposable)reader).Dispose(); }
    public static void DisposeWriter(BinaryWriter writer) { ((System.IDisposable)writer).Dispose(); }
}

public static class TolqDirectory
{
    public static void Delete(string path, bool recursive) { Directory.Delete(path, recursive); }
    public static bool Exists(string path) { return Directory.Exists(path); }
    public static void Move(string source, string destination) { Directory.Move(source, destination); }
    public static void CreateDirectory(string path) { Directory.CreateDirectory(path); }
    public static string[] GetDirectories(string path) { return Directory.GetDirectories(path); }
    public static string[] GetFiles(string path, string searchPattern) { return Directory.GetFiles(path, searchPattern); }
}
