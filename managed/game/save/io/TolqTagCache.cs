// Tag indexes of whole files by path, kept for the life of the process.
// A save rewrites a file's layout, so the writer drops the path's index
// when it stores (see TolqWriter.Save); deleting the file drops it too.
// Paths are keyed by the full path they name, so "./s.txt" and "s.txt"
// share one index and a save through either drops it.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;

public static class TolqTagCache
{
    static readonly Dictionary<string, TolqTagIndex> s_Indexes = new Dictionary<string, TolqTagIndex>();
    static readonly List<string> s_Order = new List<string>();

    // A second Create for a path replaces its index: caching a file again
    // must describe its current layout.
    public static TolqTagIndex Create(string path)
    {
        path = Key(path);
        var index = new TolqTagIndex();
        if (!s_Indexes.ContainsKey(path))
            s_Order.Add(path);
        s_Indexes[path] = index;
        return index;
    }

    public static TolqTagIndex Get(string path)
    {
        TolqTagIndex index;
        if (path != null && s_Indexes.TryGetValue(Key(path), out index))
            return index;
        return null;
    }

    public static TolqTagIndex GetOrCreate(string path)
    {
        return Get(path) ?? Create(path);
    }

    public static bool Remove(string path)
    {
        if (path == null)
            return false;
        path = Key(path);
        if (!s_Indexes.Remove(path))
            return false;
        s_Order.Remove(path);
        return true;
    }

    // Every index of a path inside the folder (either separator), for a
    // folder that is deleted or moved.
    public static void RemoveUnder(string folder)
    {
        if (string.IsNullOrEmpty(folder))
            return;
        string prefix = Key(folder).TrimEnd('/') + "/";
        foreach (string path in s_Order.ToArray())
        {
            if (path.StartsWith(prefix, StringComparison.Ordinal))
                Remove(path);
        }
    }

    // The full path with '/' separators; a text that names no path (empty,
    // or refused by the platform) is its own key.
    static string Key(string path)
    {
        if (string.IsNullOrEmpty(path))
            return "";
        try
        {
            return Path.GetFullPath(path.Replace('\\', '/'));
        }
        catch (Exception)
        {
            return path;
        }
    }

    public static string Describe()
    {
        var text = new StringBuilder();
        foreach (string path in s_Order)
            text.Append("Tag index of ").Append(path).Append(":\n").Append(s_Indexes[path].ToString()).Append("\n");
        return text.ToString();
    }
}
