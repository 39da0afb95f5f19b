// A save as one base64 text in the engine's preference store, under the
// identifier's relative path. The stored value is outside input: text that is
// not base64 is refused with a clear error before anything changes.
using System;
using System.IO;
using QortaEngine;

public class TolqPlayerPrefsStream : TolqStream
{
    const string kNotBase64 = "Tolq: the preference value of this save is not base64 text.";

    // Every decoded byte is kept, trailing zeros too: a raw save may end in
    // them, and a zero after the last entry still ends a reader's scan.
    public TolqPlayerPrefsStream(TolqSettings settings, bool forWriting)
    {
        this.settings = settings;
        string key = Key;
        if (forWriting || !PlayerPrefs.HasKey(key))
            stream = new MemoryStream();
        else
        {
            byte[] bytes = Decode(PlayerPrefs.GetStringOrEmpty(key));
            stream = new MemoryStream(bytes, 0, bytes.Length, false, true);
        }
        stream.Position = 0;
    }

    string Key { get { return settings.filenameData.relativePath; } }

    // A tagless save replaces the whole value, so it never merges.
    public override bool HasStoredData()
    {
        return settings.filenameData.HasTag() && PlayerPrefs.HasKey(Key);
    }

    public override void Store()
    {
        byte[] image = ReadAll();
        string key = Key;
        if (settings.fileMode == 1 && PlayerPrefs.HasKey(key))
        {
            byte[] stored = Decode(PlayerPrefs.GetStringOrEmpty(key));
            byte[] joined = new byte[stored.Length + image.Length];
            Buffer.BlockCopy(stored, 0, joined, 0, stored.Length);
            Buffer.BlockCopy(image, 0, joined, stored.Length, image.Length);
            image = joined;
        }
        PlayerPrefs.SetStringOrThrow(key, Convert.ToBase64String(image));
    }

    public void StoreCurrent()
    {
        MemoryStream memory = stream as MemoryStream;
        if (memory != null)
            PlayerPrefs.SetStringOrThrow(Key, Convert.ToBase64String(memory.GetBuffer(), 0, (int)memory.Length));
    }

    static byte[] Decode(string text)
    {
        try
        {
            return Convert.FromBase64String(text ?? "");
        }
        catch (FormatException)
        {
            throw new FormatException(kNotBase64);
        }
    }
}
