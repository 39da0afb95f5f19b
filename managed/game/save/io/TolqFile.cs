// The serializer's only way to the file system: each call forwards to the
// platform's file or directory operation, whose errors reach the caller.
using System.IO;

public static class TolqFile
{
    public static void Delete(string path) { File.Delete(path); }
    public static bool Exists(string path) { return File.Exists(path); }
    public static void Move(string source, string destination) { File.Move(source, destination); }
    public static byte[] ReadAllBytes(string path) { return File.ReadAllBytes(path); }

    // 0 creates or truncates, 1 appends (creating a missing file), anything
    // else opens an existing file.
    public static FileStream Open(string path, int mode)
    {
        if (mode == 0)
            return new FileStream(path, FileMode.Create);
        if (mode == 1)
            return new FileStream(path, FileMode.Append);
        return new FileStream(path, FileMode.Open);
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
