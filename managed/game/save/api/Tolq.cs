// The one-call face of the serializer: each call builds its own settings
// object from an identifier (or copies the caller's), opens a writer or a
// reader on the storage those settings select, does one operation and
// releases everything again, also when the operation throws.
using System;
using System.Collections.Generic;
using System.Text;
using QortaEngine;

public static partial class Tolq
{
    // Append mode of a raw save (TolqSettings.fileMode).
    const int kAppendMode = 1;

    // ---- typed saves: one entry under the settings' tag, merged with the
    // entries the save already holds

    public static void Save<T>(T value, string identifier) { Save(value, ForIdentifier(identifier)); }
    public static void Save<T>(T value, string identifier, TolqSettings settings) { Save(value, ForCopy(identifier, settings)); }

    public static void SaveArray<T>(T[] value, string identifier) { SaveArray(value, ForIdentifier(identifier)); }
    public static void SaveArray<T>(T[] value, string identifier, TolqSettings settings) { SaveArray(value, ForCopy(identifier, settings)); }

    public static void SaveMultiArray<T>(T[,] value, string identifier) { SaveMultiArray(value, ForIdentifier(identifier)); }
    public static void SaveMultiArray<T>(T[,] value, string identifier, TolqSettings settings) { SaveMultiArray(value, ForCopy(identifier, settings)); }

    public static void SaveDictionary<TKey, TValue>(Dictionary<TKey, TValue> value, string identifier)
    {
        SaveDictionary(value, ForIdentifier(identifier));
    }

    public static void SaveDictionary<TKey, TValue>(Dictionary<TKey, TValue> value, string identifier, TolqSettings settings)
    {
        SaveDictionary(value, ForCopy(identifier, settings));
    }

    public static void SaveList<T>(List<T> value, string identifier) { SaveList(value, ForIdentifier(identifier)); }
    public static void SaveList<T>(List<T> value, string identifier, TolqSettings settings) { SaveList(value, ForCopy(identifier, settings)); }

    public static void SaveHashSet<T>(HashSet<T> value, string identifier) { SaveHashSet(value, ForIdentifier(identifier)); }
    public static void SaveHashSet<T>(HashSet<T> value, string identifier, TolqSettings settings) { SaveHashSet(value, ForCopy(identifier, settings)); }

    public static void SaveQueue<T>(Queue<T> value, string identifier) { SaveQueue(value, ForIdentifier(identifier)); }
    public static void SaveQueue<T>(Queue<T> value, string identifier, TolqSettings settings) { SaveQueue(value, ForCopy(identifier, settings)); }

    public static void SaveStack<T>(Stack<T> value, string identifier) { SaveStack(value, ForIdentifier(identifier)); }
    public static void SaveStack<T>(Stack<T> value, string identifier, TolqSettings settings) { SaveStack(value, ForCopy(identifier, settings)); }

    static void Save<T>(T value, TolqSettings settings)
    {
        SaveEntry(settings, writer => writer.Write(settings.tag, value));
    }

    static void SaveArray<T>(T[] value, TolqSettings settings)
    {
        SaveEntry(settings, writer => writer.WriteArray(settings.tag, value));
    }

    static void SaveMultiArray<T>(T[,] value, TolqSettings settings)
    {
        SaveEntry(settings, writer => writer.Write2DArray(settings.tag, value));
    }

    static void SaveDictionary<TKey, TValue>(Dictionary<TKey, TValue> value, TolqSettings settings)
    {
        SaveEntry(settings, writer => writer.WriteDictionary(settings.tag, value));
    }

    static void SaveList<T>(List<T> value, TolqSettings settings)
    {
        SaveEntry(settings, writer => writer.WriteList(settings.tag, value));
    }

    static void SaveHashSet<T>(HashSet<T> value, TolqSettings settings)
    {
        SaveEntry(settings, writer => writer.WriteHashSet(settings.tag, value));
    }

    static void SaveQueue<T>(Queue<T> value, TolqSettings settings)
    {
        SaveEntry(settings, writer => writer.WriteQueue(settings.tag, value));
    }

    static void SaveStack<T>(Stack<T> value, TolqSettings settings)
    {
        SaveEntry(settings, writer => writer.WriteStack(settings.tag, value));
    }

    // Opens the writer, lets write add the one entry and merges it into the save.
    static void SaveEntry(TolqSettings settings, Action<TolqWriter> write)
    {
        using (TolqWriter writer = OpenWriter(settings))
        {
            if (writer == null)
                return;
            write(writer);
            writer.Save();
        }
    }

    // ---- raw saves: the bytes replace the whole save (or are appended to it)

    public static void SaveRaw(byte[] bytes, string identifier) { StoreRaw(bytes, ForIdentifier(identifier)); }
    public static void SaveRaw(byte[] bytes, string identifier, TolqSettings settings) { StoreRaw(bytes, ForCopy(identifier, settings)); }
    public static void SaveRaw(string text, string identifier) { StoreRaw(Utf8(text), ForIdentifier(identifier)); }
    public static void SaveRaw(string text, string identifier, TolqSettings settings) { StoreRaw(Utf8(text), ForCopy(identifier, settings)); }

    public static void SaveRaw(TextAsset asset, string identifier) { StoreRaw(asset.bytes, ForIdentifier(identifier)); }
    public static void SaveRaw(TextAsset asset, string identifier, TolqSettings settings) { StoreRaw(asset.bytes, ForCopy(identifier, settings)); }

    public static void AppendRaw(byte[] bytes, string identifier) { StoreRaw(bytes, Appending(ForIdentifier(identifier))); }
    public static void AppendRaw(byte[] bytes, string identifier, TolqSettings settings) { StoreRaw(bytes, Appending(ForCopy(identifier, settings))); }
    public static void AppendRaw(string text, string identifier) { StoreRaw(Utf8(text), Appending(ForIdentifier(identifier))); }
    public static void AppendRaw(string text, string identifier, TolqSettings settings) { StoreRaw(Utf8(text), Appending(ForCopy(identifier, settings))); }

    public static void AppendRaw(TextAsset asset, string identifier) { StoreRaw(asset.bytes, Appending(ForIdentifier(identifier))); }
    public static void AppendRaw(TextAsset asset, string identifier, TolqSettings settings) { StoreRaw(asset.bytes, Appending(ForCopy(identifier, settings))); }

    static void StoreRaw(byte[] bytes, TolqSettings settings)
    {
        using (TolqWriter writer = OpenWriter(settings))
        {
            if (writer == null)
                return;
            writer.WriteRaw(bytes);
            writer.Save(false);
        }
    }

    static TolqSettings Appending(TolqSettings settings)
    {
        settings.fileMode = kAppendMode;
        return settings;
    }

    // UTF-8 without a byte-order mark.
    static byte[] Utf8(string text) { return new UTF8Encoding(false).GetBytes(text); }

    // ---- loads: a value under the settings' tag, the whole file's bytes or
    // every entry

    public static T Load<T>(string identifier) { return Load<T>(ForIdentifier(identifier)); }
    public static T Load<T>(string identifier, TolqSettings settings) { return Load<T>(ForCopy(identifier, settings)); }

    public static void LoadInto<T>(string identifier, T target) { LoadInto(ForIdentifier(identifier), target); }
    public static void LoadInto<T>(string identifier, T target, TolqSettings settings) { LoadInto(ForCopy(identifier, settings), target); }

    public static T[] LoadArray<T>(string identifier) { return LoadArray<T>(ForIdentifier(identifier)); }
    public static T[] LoadArray<T>(string identifier, TolqSettings settings) { return LoadArray<T>(ForCopy(identifier, settings)); }

    public static void LoadArrayInto<T>(string identifier, T[] target) { LoadArrayInto(ForIdentifier(identifier), target); }
    public static void LoadArrayInto<T>(string identifier, T[] target, TolqSettings settings) { LoadArrayInto(ForCopy(identifier, settings), target); }

    public static T[,] Load2DArray<T>(string identifier) { return Load2DArray<T>(ForIdentifier(identifier)); }
    public static T[,] Load2DArray<T>(string identifier, TolqSettings settings) { return Load2DArray<T>(ForCopy(identifier, settings)); }

    public static Dictionary<TKey, TValue> LoadDictionary<TKey, TValue>(string identifier)
    {
        return LoadDictionary<TKey, TValue>(ForIdentifier(identifier));
    }

    public static Dictionary<TKey, TValue> LoadDictionary<TKey, TValue>(string identifier, TolqSettings settings)
    {
        return LoadDictionary<TKey, TValue>(ForCopy(identifier, settings));
    }

    public static List<T> LoadList<T>(string identifier) { return LoadList<T>(ForIdentifier(identifier)); }
    public static List<T> LoadList<T>(string identifier, TolqSettings settings) { return LoadList<T>(ForCopy(identifier, settings)); }

    public static HashSet<T> LoadHashSet<T>(string identifier) { return LoadHashSet<T>(ForIdentifier(identifier)); }
    public static HashSet<T> LoadHashSet<T>(string identifier, TolqSettings settings) { return LoadHashSet<T>(ForCopy(identifier, settings)); }

    public static Queue<T> LoadQueue<T>(string identifier) { return LoadQueue<T>(ForIdentifier(identifier)); }
    public static Queue<T> LoadQueue<T>(string identifier, TolqSettings settings) { return LoadQueue<T>(ForCopy(identifier, settings)); }

    public static Stack<T> LoadStack<T>(string identifier) { return LoadStack<T>(ForIdentifier(identifier)); }
    public static Stack<T> LoadStack<T>(string identifier, TolqSettings settings) { return LoadStack<T>(ForCopy(identifier, settings)); }

    public static byte[] LoadRaw(string identifier) { return LoadRaw(ForIdentifier(identifier)); }
    public static byte[] LoadRaw(string identifier, TolqSettings settings) { return LoadRaw(ForCopy(identifier, settings)); }

    public static TolqData LoadAll(string identifier) { return LoadAll(ForIdentifier(identifier)); }
    public static TolqData LoadAll(string identifier, TolqSettings settings) { return LoadAll(ForCopy(identifier, settings)); }

    static T Load<T>(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.Read<T>(settings.tag) : default(T);
    }

    static void LoadInto<T>(TolqSettings settings, T target)
    {
        using (TolqReader reader = OpenReader(settings))
        {
            if (reader != null)
                reader.ReadInto(settings.tag, target);
        }
    }

    static T[] LoadArray<T>(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.ReadArray<T>(settings.tag) : null;
    }

    static void LoadArrayInto<T>(TolqSettings settings, T[] target)
    {
        using (TolqReader reader = OpenReader(settings))
        {
            if (reader != null)
                reader.ReadArrayInto(settings.tag, target);
        }
    }

    static T[,] Load2DArray<T>(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.Read2DArray<T>(settings.tag) : null;
    }

    static Dictionary<TKey, TValue> LoadDictionary<TKey, TValue>(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.ReadDictionary<TKey, TValue>(settings.tag) : null;
    }

    static List<T> LoadList<T>(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.ReadList<T>(settings.tag) : null;
    }

    static HashSet<T> LoadHashSet<T>(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.ReadHashSet<T>(settings.tag) : null;
    }

    static Queue<T> LoadQueue<T>(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.ReadQueue<T>(settings.tag) : null;
    }

    static Stack<T> LoadStack<T>(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.ReadStack<T>(settings.tag) : null;
    }

    static byte[] LoadRaw(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.ReadAllBytes() : null;
    }

    static TolqData LoadAll(TolqSettings settings)
    {
        using (TolqReader reader = OpenReader(settings))
            return reader != null ? reader.ReadAll() : new TolqData();
    }

    // Enters every tag of the file with its positions into the tag cache.
    public static void CacheFile(string identifier)
    {
        using (TolqReader reader = OpenReader(ForIdentifier(identifier)))
        {
            if (reader != null)
                reader.FillTagCache();
        }
    }

    // ---- existence, deletion, renaming and listings

    public static bool Exists(string identifier) { return TolqStorage.Exists(ForIdentifier(identifier)); }
    public static bool Exists(string identifier, TolqSettings settings) { return TolqStorage.Exists(ForCopy(identifier, settings)); }

    public static void Delete(string identifier) { TolqStorage.Delete(ForIdentifier(identifier)); }
    public static void Delete(string identifier, TolqSettings settings) { TolqStorage.Delete(ForCopy(identifier, settings)); }

    public static void Rename(string oldIdentifier, string newIdentifier)
    {
        TolqStorage.Rename(ForIdentifier(oldIdentifier), ForIdentifier(newIdentifier));
    }

    // Both identifiers are applied to separate copies of the one settings object.
    public static void Rename(string oldIdentifier, string newIdentifier, TolqSettings settings)
    {
        TolqStorage.Rename(ForCopy(oldIdentifier, settings), ForCopy(newIdentifier, settings));
    }

    public static string[] GetFiles(string identifier) { return TolqStorage.GetFiles(ForIdentifier(identifier)); }
    public static string[] GetFiles(string identifier, string searchPattern) { return TolqStorage.GetFiles(ForIdentifier(identifier), searchPattern); }
    public static string[] GetFiles(string identifier, TolqSettings settings) { return TolqStorage.GetFiles(ForCopy(identifier, settings)); }

    public static string[] GetFolders(string identifier) { return TolqStorage.GetFolders(ForIdentifier(identifier)); }
    public static string[] GetFolders(string identifier, TolqSettings settings) { return TolqStorage.GetFolders(ForCopy(identifier, settings)); }

    public static string[] GetTags(string identifier) { return TolqStorage.GetTags(ForIdentifier(identifier)); }
    public static string[] GetTags(string identifier, TolqSettings settings) { return TolqStorage.GetTags(ForCopy(identifier, settings)); }

    // The preference store is emptied when saves live there; otherwise the
    // save folder goes with everything in it. A platform without a save
    // folder would name the root here: nothing is deleted then.
    public static void DeleteDefaultFolder()
    {
        if (TolqDefaults.defaultLocation == TolqLocation.PlayerPrefs)
        {
            PlayerPrefs.DeleteAll();
            return;
        }
        string folder = TolqFilenameData.DefaultFolder;
        if (string.IsNullOrEmpty(folder))
            return;
        Delete(folder + TolqFilenameData.kSeparator);
    }

    // ---- helpers

    static TolqSettings ForIdentifier(string identifier) { return new TolqSettings(identifier); }

    // The caller's object is never changed: the identifier goes into a copy,
    // which keeps the caller's tag unless the identifier names one.
    static TolqSettings ForCopy(string identifier, TolqSettings settings) { return settings.Clone(identifier); }

    // A refused identifier (one that climbs out of the save folder) was
    // reported when it was parsed; the operation then does nothing.
    static TolqWriter OpenWriter(TolqSettings settings)
    {
        return settings.filenameData.refused ? null : TolqWriter.Create(settings);
    }

    static TolqReader OpenReader(TolqSettings settings)
    {
        return settings.filenameData.refused ? null : TolqReader.Create(settings);
    }
}
