// A legacy read from a preference entry holding the save's bytes as base64
// (the empty text when the key is absent). The decoded bytes are kept as they
// are: zero bytes after the last entry end the data where a marker is due,
// and a value that itself ends in zero bytes keeps them.
using System;
using System.IO;
using QortaEngine;

public class BrenwickOldPrefsReader : BrenwickOldReader
{
    public BrenwickOldPrefsReader(BrenwickOldSettings settings) : base(Open(settings), settings) {}

    public BrenwickOldPrefsReader(string identifier) : this(new BrenwickOldSettings(identifier)) {}

    static Stream Open(BrenwickOldSettings settings)
    {
        string text = PlayerPrefs.GetString(settings.filenameData.relativePath, "");
        return new MemoryStream(Convert.FromBase64String(text));
    }
}
