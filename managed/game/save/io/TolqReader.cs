// Reads a save: finds entries by tag, checks their headers, reads values through
// the type handlers, lists tags, reads everything at once, and copies entries
// into a writer for its merge, delete and rename. Save bytes come from outside:
// every length and count is checked against the bytes left before anything is
// allocated, and damage surfaces as a format or end-of-data error.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using BrenwickSecurity;
using QortaEngine;

public partial class TolqReader : IDisposable
{
    internal const string kTagNotFound = "Tolq: the tag was not found in the save.";
    const string kNoHandler = "Tolq: the entry's type has no type handler.";
    const string kNotSingleValue = "Tolq: the entry holds a collection, not a single value.";
    const string kOtherCollection = "Tolq: the entry holds another kind of collection.";
    const string kKeyTypeMismatch = "Tolq: the entry's key type is not the type asked for.";
    const string kValueTypeMismatch = "Tolq: the entry's value type is not the type asked for.";
    const string kReadPrefix = "Tolq: the type ";
    const string kReadSuffix = " cannot be loaded: it has no type handler.";
    const string kReadIntoPrefix = "Tolq: the type ";
    const string kReadIntoSuffix = " cannot be loaded into an object: it has no type handler.";
    const string kWrongRank = "Tolq: a two-dimensional array entry holds an array of rank ";
    const string kNoStream = "Tolq: this build cannot load saves from this location.";

    // The least number of bytes one element of a stored type takes, for the
    // count checks; types not listed take at least one byte.
    static readonly Dictionary<string, int> s_LeastSizes = new Dictionary<string, int> {
        { "System.Int16", 2 }, { "System.UInt16", 2 }, { "System.Int32", 4 }, { "System.UInt32", 4 },
        { "System.Int64", 8 }, { "System.UInt64", 8 }, { "System.Single", 4 }, { "System.Double", 8 },
        { "System.Decimal", 16 }, { "System.Enum", 4 },
        { "QortaEngine.Vector2", 8 }, { "QortaEngine.Vector3", 12 }, { "QortaEngine.Vector4", 16 },
        { "QortaEngine.Quaternion", 16 }, { "QortaEngine.Color", 16 }, { "QortaEngine.Color32", 4 },
        { "QortaEngine.Rect", 16 }, { "QortaEngine.Bounds", 24 }, { "QortaEngine.Matrix4x4", 64 },
        { "QortaEngine.BoneWeight", 32 } };

    public TolqStream stream;
    public TolqSettings settings;
    public TolqTagIndex tagIndex;
    public TolqTag currentTag;
    BinaryReader binaryReader;
    // How the entry being read is encrypted: taken from each entry's header,
    // so the caller's settings stay as they were. A reader of a bare payload
    // starts from its settings.
    bool encrypt;
    TolqEncryptionType encryptionType;
    UTF8Encoding m_Encoding = new UTF8Encoding(false);
    // Decrypted text must be valid UTF-8: a writer never stores anything
    // else, and garbage from a wrong password rarely is.
    static readonly UTF8Encoding s_StrictEncoding = new UTF8Encoding(false, true);

    public TolqReader(TolqSettings settings)
    {
        Init(settings, TolqStream.Create(settings, false));
        string path = settings.filenameData.absolutePath;
        tagIndex = path != null ? TolqTagCache.Get(path) : null;
    }

    public TolqReader(byte[] bytes, TolqSettings settings)
    {
        Init(settings, TolqStream.CreateMemory(bytes));
        tagIndex = null;
    }

    void Init(TolqSettings settings, TolqStream stream)
    {
        if (stream == null)
            throw new NotSupportedException(kNoStream);
        currentTag = new TolqTag("", 0, 0, 0);
        this.settings = settings;
        this.stream = stream;
        encrypt = settings.encrypt;
        encryptionType = settings.encryptionType;
        binaryReader = new BinaryReader(stream.stream, m_Encoding);
    }

    public static TolqReader Create(TolqSettings settings) { return new TolqReader(settings); }
    public static TolqReader Create(byte[] bytes, TolqSettings settings) { return new TolqReader(bytes, settings); }

    // ---- tagged readers: a tag that is absent, or an entry of another kind
    // or type, is logged and gives the default without reading anything more.

    public T Read<T>(string tag)
    {
        TolqType handler = TolqTypeRegistry.GetType(typeof(T));
        return ReadHeader(TolqTypeCode.None, handler, null, tag) ? Read<T>(handler) : default(T);
    }

    public void ReadInto<T>(string tag, T target)
    {
        TolqType handler = TolqTypeRegistry.GetType(typeof(T));
        if (ReadHeader(TolqTypeCode.None, handler, null, tag))
            ReadInto(handler, target);
    }

    public T[] ReadArray<T>(string tag)
    {
        TolqType handler = TolqTypeRegistry.GetType(typeof(T));
        return ReadHeader(TolqTypeCode.Array, handler, null, tag) ? ReadArray<T>(handler) : null;
    }

    public void ReadArrayInto<T>(string tag, T[] target)
    {
        TolqType handler = TolqTypeRegistry.GetType(typeof(T));
        if (ReadHeader(TolqTypeCode.Array, handler, null, tag))
            ReadArrayInto(handler, target);
    }

    public T[,] Read2DArray<T>(string tag)
    {
        TolqType handler = TolqTypeRegistry.GetType(typeof(T));
        return ReadHeader(TolqTypeCode.Array, handler, null, tag) ? Read2DArray<T>(handler) : null;
    }

    public Dictionary<TKey, TValue> ReadDictionary<TKey, TValue>(string tag)
    {
        TolqType keyHandler = TolqTypeRegistry.GetType(typeof(TKey));
        TolqType valueHandler = TolqTypeRegistry.GetType(typeof(TValue));
        if (keyHandler == null)
            LogMissingHandler(typeof(TKey), kReadPrefix, kReadSuffix);
        if (keyHandler == null || !ReadHeader(TolqTypeCode.Dictionary, valueHandler, keyHandler, tag))
            return null;
        return ReadDictionary<TKey, TValue>(keyHandler, valueHandler);
    }

    public List<T> ReadList<T>(string tag)
    {
        TolqType handler = TolqTypeRegistry.GetType(typeof(T));
        return ReadHeader(TolqTypeCode.List, handler, null, tag) ? ReadList<T>(handler) : null;
    }

    public HashSet<T> ReadHashSet<T>(string tag)
    {
        TolqType handler = TolqTypeRegistry.GetType(typeof(T));
        return ReadHeader(TolqTypeCode.HashSet, handler, null, tag) ? ReadHashSet<T>(handler) : null;
    }

    public Queue<T> ReadQueue<T>(string tag)
    {
        TolqType handler = TolqTypeRegistry.GetType(typeof(T));
        return ReadHeader(TolqTypeCode.Queue, handler, null, tag) ? ReadQueue<T>(handler) : null;
    }

    public Stack<T> ReadStack<T>(string tag)
    {
        TolqType handler = TolqTypeRegistry.GetType(typeof(T));
        return ReadHeader(TolqTypeCode.Stack, handler, null, tag) ? ReadStack<T>(handler) : null;
    }

    // ---- value readers, handlers looked up

    public T Read<T>() { return Read<T>(TolqTypeRegistry.GetType(typeof(T))); }
    public void ReadInto<T>(T target) { ReadInto(TolqTypeRegistry.GetType(typeof(T)), target); }
    public T[] ReadArray<T>() { return ReadArray<T>(TolqTypeRegistry.GetType(typeof(T))); }
    public void ReadArrayInto<T>(T[] target) { ReadArrayInto(TolqTypeRegistry.GetType(typeof(T)), target); }
    public T[,] Read2DArray<T>() { return Read2DArray<T>(TolqTypeRegistry.GetType(typeof(T))); }

    public Dictionary<TKey, TValue> ReadDictionary<TKey, TValue>()
    {
        return ReadDictionary<TKey, TValue>(TolqTypeRegistry.GetType(typeof(TKey)), TolqTypeRegistry.GetType(typeof(TValue)));
    }

    public List<T> ReadList<T>() { return ReadList<T>(TolqTypeRegistry.GetType(typeof(T))); }
    public HashSet<T> ReadHashSet<T>() { return ReadHashSet<T>(TolqTypeRegistry.GetType(typeof(T))); }
    public Queue<T> ReadQueue<T>() { return ReadQueue<T>(TolqTypeRegistry.GetType(typeof(T))); }
    public Stack<T> ReadStack<T>() { return ReadStack<T>(TolqTypeRegistry.GetType(typeof(T))); }

    // ---- value readers, handlers given

    public T Read<T>(TolqType handler)
    {
        if (encrypt)
            return ReadEncrypted<T>(handler);
        if (handler == null)
        {
            LogMissingHandler(typeof(T), kReadPrefix, kReadSuffix);
            return default(T);
        }
        return ReadElement<T>(handler);
    }

    public void ReadInto<T>(TolqType handler, T target)
    {
        if (encrypt)
        {
            ReadIntoEncrypted(handler, target);
            return;
        }
        if (handler == null)
        {
            LogMissingHandler(typeof(T), kReadIntoPrefix, kReadIntoSuffix);
            return;
        }
        handler.ReadInto(this, target);
    }

    public T[] ReadArray<T>(TolqType handler)
    {
        if (encrypt)
            return ReadArrayEncrypted<T>(handler);
        if (!HasHandler<T>(handler))
            return null;
        T[] array = new T[ReadCount(LeastSize(handler))];
        for (int i = 0; i < array.Length; ++i)
            array[i] = ReadElement<T>(handler);
        return array;
    }

    // A stored count beyond the target's length fails with the index error
    // once the target is full.
    public void ReadArrayInto<T>(TolqType handler, T[] target)
    {
        if (encrypt)
        {
            ReadArrayIntoEncrypted(handler, target);
            return;
        }
        if (handler == null)
        {
            LogMissingHandler(typeof(T), kReadIntoPrefix, kReadIntoSuffix);
            return;
        }
        int count = ReadCount(LeastSize(handler));
        for (int i = 0; i < count; ++i)
            handler.ReadInto(this, target[i]);
    }

    public T[,] Read2DArray<T>(TolqType handler)
    {
        if (encrypt)
            return Read2DArrayEncrypted<T>(handler);
        if (!HasHandler<T>(handler))
            return null;
        int rank = ReadInt32();
        if (rank != 2)
            Debug.LogLevel2(kWrongRank + rank + ".");
        int rows = ReadInt32();
        int columns = ReadInt32();
        // Upper bounds: -1 is an empty dimension.
        if (rows < -1 || columns < -1 || rows == int.MaxValue || columns == int.MaxValue)
            throw new TolqFormatException();
        ++rows;
        ++columns;
        if ((long)rows * columns > Remaining() / LeastSize(handler))
            throw new TolqFormatException();
        T[,] array = new T[rows, columns];
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
                array[row, column] = ReadElement<T>(handler);
        }
        return array;
    }

    public Dictionary<TKey, TValue> ReadDictionary<TKey, TValue>(TolqType keyHandler, TolqType valueHandler)
    {
        if (encrypt)
            return ReadDictionaryEncrypted<TKey, TValue>(keyHandler, valueHandler);
        if (!HasHandler<TKey>(keyHandler) || !HasHandler<TValue>(valueHandler))
            return null;
        ReadByte();
        ReadByte();
        int count = ReadCount(LeastSize(keyHandler) + LeastSize(valueHandler));
        Dictionary<TKey, TValue> dictionary = new Dictionary<TKey, TValue>(count);
        for (int i = 0; i < count; ++i)
        {
            TKey key = ReadElement<TKey>(keyHandler);
            if (key == null)
                throw new TolqFormatException();
            dictionary.Add(key, ReadElement<TValue>(valueHandler));
        }
        return dictionary;
    }

    public List<T> ReadList<T>(TolqType handler)
    {
        if (encrypt)
            return ReadListEncrypted<T>(handler);
        if (!HasHandler<T>(handler))
            return null;
        ReadByte();
        int count = ReadCount(LeastSize(handler));
        List<T> list = new List<T>(count);
        for (int i = 0; i < count; ++i)
            list.Add(ReadElement<T>(handler));
        return list;
    }

    public HashSet<T> ReadHashSet<T>(TolqType handler)
    {
        if (encrypt)
            return ReadHashSetEncrypted<T>(handler);
        if (!HasHandler<T>(handler))
            return null;
        ReadByte();
        int count = ReadCount(LeastSize(handler));
        HashSet<T> set = new HashSet<T>();
        for (int i = 0; i < count; ++i)
            set.Add(ReadElement<T>(handler));
        return set;
    }

    public Queue<T> ReadQueue<T>(TolqType handler)
    {
        if (encrypt)
            return ReadQueueEncrypted<T>(handler);
        if (!HasHandler<T>(handler))
            return null;
        ReadByte();
        int count = ReadCount(LeastSize(handler));
        Queue<T> queue = new Queue<T>(count);
        for (int i = 0; i < count; ++i)
            queue.Enqueue(ReadElement<T>(handler));
        return queue;
    }

    // Stored from the bottom up: pushing in read order restores the stack.
    public Stack<T> ReadStack<T>(TolqType handler)
    {
        if (encrypt)
            return ReadStackEncrypted<T>(handler);
        if (!HasHandler<T>(handler))
            return null;
        ReadByte();
        int count = ReadCount(LeastSize(handler));
        Stack<T> stack = new Stack<T>(count);
        for (int i = 0; i < count; ++i)
            stack.Push(ReadElement<T>(handler));
        return stack;
    }

    // A handler that gives nothing back yields the default, not a failed unbox.
    T ReadElement<T>(TolqType handler)
    {
        object value = handler.Read(this);
        return value == null ? default(T) : (T)value;
    }

    bool HasHandler<T>(TolqType handler)
    {
        if (handler != null)
            return true;
        LogMissingHandler(typeof(T), kReadPrefix, kReadSuffix);
        return false;
    }

    static void LogMissingHandler(Type type, string prefix, string suffix)
    {
        Debug.LogLevel2(prefix + type.FullName + suffix);
    }

    // ---- encrypted value readers: the payload decrypted into a nested reader.
    // A wrong password gives no error of its own (the cipher finds a valid
    // padding in about one try of 256, and obfuscation none at all), so the
    // decoded payload must also hold exactly one value of the entry's type,
    // with its text valid UTF-8; whatever does not is the one decryption error.

    public T ReadEncrypted<T>(TolqType handler)
    {
        return Decrypted(nested => nested.Read<T>(handler), handler != null);
    }

    public void ReadIntoEncrypted<T>(TolqType handler, T target)
    {
        Decrypted(nested => { nested.ReadInto(handler, target); return true; }, handler != null);
    }

    public T[] ReadArrayEncrypted<T>(TolqType handler)
    {
        return Decrypted(nested => nested.ReadArray<T>(handler), handler != null);
    }

    // A stored count beyond the target's length is the caller's error, not
    // the payload's: its index error stays as it is.
    public void ReadArrayIntoEncrypted<T>(TolqType handler, T[] target)
    {
        Decrypted(nested => { nested.ReadArrayInto(handler, target); return true; }, handler != null, typeof(IndexOutOfRangeException));
    }

    public T[,] Read2DArrayEncrypted<T>(TolqType handler)
    {
        return Decrypted(nested => nested.Read2DArray<T>(handler), handler != null);
    }

    public Dictionary<TKey, TValue> ReadDictionaryEncrypted<TKey, TValue>(TolqType keyHandler, TolqType valueHandler)
    {
        return Decrypted(nested => nested.ReadDictionary<TKey, TValue>(keyHandler, valueHandler), keyHandler != null && valueHandler != null);
    }

    public List<T> ReadListEncrypted<T>(TolqType handler)
    {
        return Decrypted(nested => nested.ReadList<T>(handler), handler != null);
    }

    public HashSet<T> ReadHashSetEncrypted<T>(TolqType handler)
    {
        return Decrypted(nested => nested.ReadHashSet<T>(handler), handler != null);
    }

    public Queue<T> ReadQueueEncrypted<T>(TolqType handler)
    {
        return Decrypted(nested => nested.ReadQueue<T>(handler), handler != null);
    }

    public Stack<T> ReadStackEncrypted<T>(TolqType handler)
    {
        return Decrypted(nested => nested.ReadStack<T>(handler), handler != null);
    }

    // whole: the value must use up the payload (false where a read knowingly
    // takes only part of it, or reads nothing for want of a handler).
    TResult Decrypted<TResult>(Func<TolqReader, TResult> read, bool whole, Type callersError = null)
    {
        try
        {
            using (TolqReader nested = CreateDecryptionReader())
            {
                TResult value = read(nested);
                if (whole && nested.Remaining() != 0)
                    throw new TolqFormatException();
                return value;
            }
        }
        catch (TolqDecryptionException)
        {
            throw;
        }
        catch (Exception e) when (callersError == null || e.GetType() != callersError)
        {
            throw new TolqDecryptionException(e);
        }
    }

    public TolqReader CreateDecryptionReader()
    {
        byte[] plain = ReadDecryptedBytes();
        TolqSettings nested = new TolqSettings(TolqLocation.Memory);
        nested.encrypt = false;
        TolqReader reader = new TolqReader(plain, nested);
        reader.m_Encoding = s_StrictEncoding;
        return reader;
    }

    // Obfuscation with no password fails on the writer's side before a byte
    // is written, so an obfuscated payload that needs one to be read back was
    // not written with these settings: the entry is refused as foreign data.
    public byte[] ReadDecryptedBytes()
    {
        byte[] data = stream.ReadBytes(ReadCount(1));
        if (encryptionType == TolqEncryptionType.Cipher)
            return new AesCipher(settings.encryptionPassword, AesKeyLength.Key128).DecryptBytes(data);
        if (string.IsNullOrEmpty(settings.encryptionPassword))
        {
            if (data.Length > 0)
                throw new TolqFormatException();
            return data;
        }
        return PasswordObfuscator.Obfuscate(data, settings.encryptionPassword);
    }

    // ---- entry navigation

    // Logs what does not match; true only when the value can be read as asked
    // (the tag found, a handler given, the kind and the types those stored).
    public bool ReadHeader(TolqTypeCode collectionType, TolqType valueHandler, TolqType keyHandler, string tag)
    {
        if (!ScanToTag(tag))
        {
            Debug.LogLevel2(kTagNotFound);
            return false;
        }
        TolqHeader header = ReadTypeHeader();
        encrypt = header.settings.encrypt;
        encryptionType = header.settings.encryptionType;
        bool readable = true;
        if (valueHandler == null)
        {
            Debug.LogLevel2(kNoHandler);
            readable = false;
        }
        if (header.collectionType != (byte)collectionType)
        {
            Debug.LogLevel2(collectionType == TolqTypeCode.None ? kNotSingleValue : kOtherCollection);
            readable = false;
        }
        if (keyHandler != null && keyHandler.hash != header.keyType)
        {
            Debug.LogLevel2(kKeyTypeMismatch);
            readable = false;
        }
        if (valueHandler != null && valueHandler.hash != header.valueType)
        {
            Debug.LogLevel2(kValueTypeMismatch);
            readable = false;
        }
        return readable;
    }

    public bool ReadHeader(TolqTypeCode collectionType, TolqType valueHandler, TolqType keyHandler)
    {
        return ReadHeader(collectionType, valueHandler, keyHandler, settings.tag);
    }

    public TolqHeader ReadTypeHeader()
    {
        byte collection = (byte)TolqTypeCode.None;
        int valueHash = 0;
        int keyHash = 0;
        TolqSettings entrySettings = new TolqSettings();
        while (true)
        {
            byte code = ReadByte();
            if (code == (byte)TolqTypeCode.Encrypted || code == (byte)TolqTypeCode.Obfuscated)
            {
                entrySettings.encrypt = true;
                entrySettings.encryptionType = code == (byte)TolqTypeCode.Encrypted ? TolqEncryptionType.Cipher : TolqEncryptionType.Obfuscate;
            }
            else if (code == (byte)TolqTypeCode.Terminator)
            {
                continue;
            }
            else if (code == (byte)TolqTypeCode.HashFollows)
            {
                // After a dictionary's legacy value code, the hash is the key's.
                if (collection == (byte)TolqTypeCode.Dictionary)
                    keyHash = ReadInt32();
                else
                    valueHash = ReadInt32();
                break;
            }
            else if (code >= (byte)TolqTypeCode.Array && code <= (byte)TolqTypeCode.LastCollection)
            {
                collection = code;
                if (code == (byte)TolqTypeCode.Dictionary)
                {
                    byte next = ReadByte();
                    if (next == (byte)TolqTypeCode.HashFollows)
                    {
                        valueHash = ReadInt32();
                        keyHash = ReadInt32();
                        break;
                    }
                    valueHash = LegacyHash(next);
                }
            }
            else if (code < (byte)TolqTypeCode.Array)
            {
                // A legacy one-byte code ends the header: no hashes follow.
                if (collection == (byte)TolqTypeCode.Dictionary)
                    keyHash = LegacyHash(code);
                else
                    valueHash = LegacyHash(code);
                break;
            }
            else
            {
                throw new TolqFormatException();
            }
        }
        return new TolqHeader(collection, keyHash, valueHash, entrySettings);
    }

    static int LegacyHash(byte code)
    {
        if (code >= (byte)TolqTypeCode.Array)
            throw new TolqFormatException();
        TolqType handler = TolqTypeRegistry.GetType(code);
        return handler != null ? handler.hash : 0;
    }

    // Moves to the entry after the current one. A length that does not move
    // forward or that passes the end of the data is refused, so a damaged
    // save can neither loop nor send the reader outside it.
    public bool NextTag()
    {
        long size = stream.length;
        long start = currentTag.nextPosition;
        if (start >= size)
            return false;
        stream.position = start;
        byte marker = ReadByte();
        if (marker == 0)
            return false;
        if (marker != (byte)TolqTypeCode.Marker)
            throw new TolqFormatException();
        string tag = ReadString();
        int entryLength = ReadInt32();
        long dataPosition = stream.position;
        if (entryLength <= 0 || entryLength > size - dataPosition)
            throw new TolqFormatException();
        currentTag = new TolqTag(tag, start, dataPosition, dataPosition + entryLength);
        return true;
    }

    public bool ScanToTag(string tag)
    {
        if (stream.length == 0)
            return false;
        if (tagIndex != null)
        {
            TolqTag record = tagIndex.Get(tag);
            if (!record.isNone && IndexedEntryHolds(record, tag))
            {
                currentTag = record;
                stream.position = record.dataPosition;
                return true;
            }
        }
        Reset();
        while (NextTag())
        {
            if (string.Equals(currentTag.tag, tag, StringComparison.Ordinal))
                return true;
        }
        return false;
    }

    // The index is a hint: the file may have changed since it was cached
    // (another path to it, another program), so its record is used only when
    // the entry at its position carries the wanted tag and the recorded
    // layout; otherwise the save is scanned.
    bool IndexedEntryHolds(TolqTag record, string tag)
    {
        long size = stream.length;
        if (record.tagPosition < 0 || record.tagPosition >= size || record.nextPosition > size)
            return false;
        try
        {
            stream.position = record.tagPosition;
            if (ReadByte() != (byte)TolqTypeCode.Marker || !string.Equals(ReadString(), tag, StringComparison.Ordinal))
                return false;
            int entryLength = ReadInt32();
            return stream.position == record.dataPosition && entryLength > 0 &&
                   record.dataPosition + entryLength == record.nextPosition;
        }
        catch (Exception e) when (e is TolqFormatException || e is EndOfStreamException)
        {
            return false;
        }
    }

    public bool ScanToTag() { return ScanToTag(settings.tag); }

    public bool TagExists(string tag)
    {
        bool found = ScanToTag(tag);
        Reset();
        return found;
    }

    public bool TagExists() { return TagExists(settings.tag); }

    public void Reset()
    {
        stream.position = 0;
        currentTag = new TolqTag(true);
    }

    public long GetLength() { return stream.length; }

    public string[] GetTags()
    {
        List<string> tags = new List<string>();
        if (stream.length > 0)
        {
            while (NextTag())
                tags.Add(currentTag.tag);
        }
        return tags.ToArray();
    }

    // Two entries under one tag: the first is kept, as a scan would find it.
    public void FillTagCache()
    {
        tagIndex = TolqTagCache.Create(settings.filenameData.absolutePath ?? "");
        if (stream.length == 0)
            return;
        Reset();
        while (NextTag())
            tagIndex.GetOrAdd(currentTag.tag, currentTag.tagPosition, currentTag.dataPosition, currentTag.nextPosition);
    }

    // ---- whole-file readers

    // Two entries under one tag: the first is kept, and the second is not read.
    public TolqData ReadAll()
    {
        TolqData data = new TolqData();
        if (stream.length == 0)
            return data;
        Reset();
        while (NextTag())
        {
            string tag = currentTag.tag;
            if (data.TagExists(tag))
                continue;
            TolqHeader header = ReadTypeHeader();
            encrypt = header.settings.encrypt;
            encryptionType = header.settings.encryptionType;
            TolqType handler = TolqTypeRegistry.GetTypeByHash(header.valueType);
            object value;
            switch (header.collectionType)
            {
                case (byte)TolqTypeCode.None: value = Read<object>(handler); break;
                // A two-dimensional array is read as a one-dimensional one
                // (its rank taken as the count), which leaves payload over.
                case (byte)TolqTypeCode.Array:
                    value = encrypt ? Decrypted(nested => nested.ReadArray<object>(handler), false) : ReadArray<object>(handler);
                    break;
                case (byte)TolqTypeCode.List: value = ReadList<object>(handler); break;
                case (byte)TolqTypeCode.Queue: value = ReadQueue<object>(handler); break;
                case (byte)TolqTypeCode.Stack: value = ReadStack<object>(handler); break;
                case (byte)TolqTypeCode.HashSet: value = ReadHashSet<object>(handler); break;
                case (byte)TolqTypeCode.Dictionary:
                    value = ReadDictionary<object, object>(TolqTypeRegistry.GetTypeByHash(header.keyType), handler);
                    break;
                default: continue;
            }
            data.Add(tag, value);
        }
        return data;
    }

    public Dictionary<string, TolqHeader> ReadAllHeaders()
    {
        Dictionary<string, TolqHeader> headers = new Dictionary<string, TolqHeader>();
        if (stream.length == 0)
            return headers;
        Reset();
        while (NextTag())
        {
            TolqHeader header = ReadTypeHeader();
            if (!headers.ContainsKey(currentTag.tag))
                headers.Add(currentTag.tag, header);
        }
        return headers;
    }

    public byte[] ReadAllBytes()
    {
        return stream.ReadBytes(CheckedCount(stream.length - stream.position));
    }

    // ---- copying into a writer

    public bool CopyBefore(string tag, TolqWriter writer)
    {
        if (!ScanToTag(tag))
            return false;
        long position = stream.position;
        stream.position = 0;
        writer.WriteRaw(stream.ReadBytes(CheckedCount(currentTag.tagPosition)));
        stream.position = position;
        return true;
    }

    public bool CopyBeforeBuffered(string tag, TolqWriter writer)
    {
        if (!ScanToTag(tag))
            return false;
        long position = stream.position;
        stream.position = 0;
        CopyChunks(currentTag.tagPosition, writer);
        stream.position = position;
        return true;
    }

    public bool CopyRemainder(TolqWriter writer)
    {
        long remaining = Remaining();
        if (remaining <= 0)
            return false;
        writer.WriteRaw(stream.ReadBytes(CheckedCount(remaining)));
        return true;
    }

    public bool CopyRemainderBuffered(TolqWriter writer)
    {
        long remaining = Remaining();
        if (remaining <= 0)
            return false;
        CopyChunks(remaining, writer);
        return true;
    }

    void CopyChunks(long count, TolqWriter writer)
    {
        int chunk = Math.Max(1, TolqDefaults.defaultBufferSize);
        while (count > 0)
        {
            int size = (int)Math.Min(chunk, count);
            writer.WriteRaw(stream.ReadBytes(size));
            count -= size;
        }
    }

    public void CopyCurrentEntry(TolqWriter writer)
    {
        stream.position = currentTag.tagPosition;
        writer.WriteRaw(stream.ReadBytes(CheckedCount(currentTag.nextPosition - currentTag.tagPosition)));
    }

    public bool CopyAllExcept(string tag, TolqWriter writer)
    {
        if (stream.length == 0)
            return false;
        Reset();
        if (tagIndex != null)
            tagIndex.Remove(tag);
        bool found = false;
        while (NextTag())
        {
            if (tagIndex != null)
                tagIndex.Set(currentTag.tag, currentTag);
            if (string.Equals(currentTag.tag, tag, StringComparison.Ordinal))
                found = true;
            else
                CopyCurrentEntry(writer);
        }
        return found;
    }

    public bool CopyAllExcept(ICollection<string> tags, TolqWriter writer)
    {
        if (stream.length == 0)
            return false;
        Reset();
        if (tagIndex != null)
        {
            foreach (string tag in tags)
                tagIndex.Remove(tag);
        }
        bool leftOut = false;
        while (NextTag())
        {
            if (tagIndex != null)
                tagIndex.Set(currentTag.tag, currentTag);
            if (tags.Contains(currentTag.tag))
            {
                leftOut = true;
            }
            else
            {
                if (tagIndex != null)
                    tagIndex.Remove(currentTag.tag);
                CopyCurrentEntry(writer);
            }
        }
        return leftOut;
    }

    // The marker and tag are written anew; the length field, header and
    // payload are copied unchanged, so a longer tag keeps the entry readable.
    public bool RenameTag(string oldTag, string newTag, TolqWriter writer)
    {
        if (tagIndex != null)
            tagIndex.Rename(oldTag, newTag);
        bool streamed = settings.streamToFile != 0;
        if (!(streamed ? CopyBeforeBuffered(oldTag, writer) : CopyBefore(oldTag, writer)))
            return false;
        stream.position = currentTag.tagPosition;
        ReadByte();
        ReadString();
        writer.Write((byte)TolqTypeCode.Marker);
        writer.Write(newTag);
        writer.Write(ReadInt32());
        if (streamed)
            CopyRemainderBuffered(writer);
        else
            CopyRemainder(writer);
        return true;
    }

    // ---- primitive readers

    public bool ReadBoolean() { return binaryReader.ReadByte() != 0; }
    public byte ReadByte() { return binaryReader.ReadByte(); }
    public sbyte ReadSByte() { return binaryReader.ReadSByte(); }
    public short ReadInt16() { return binaryReader.ReadInt16(); }
    public ushort ReadUInt16() { return binaryReader.ReadUInt16(); }
    public int ReadInt32() { return binaryReader.ReadInt32(); }
    public uint ReadUInt32() { return binaryReader.ReadUInt32(); }
    public long ReadInt64() { return binaryReader.ReadInt64(); }
    public ulong ReadUInt64() { return binaryReader.ReadUInt64(); }
    public float ReadSingle() { return binaryReader.ReadSingle(); }
    public double ReadDouble() { return binaryReader.ReadDouble(); }

    // One UTF-8 sequence of 1 to 3 bytes (the characters a char holds).
    public char ReadChar()
    {
        int lead = ReadByte();
        if (lead < 0x80)
            return (char)lead;
        int more;
        int value;
        if ((lead & 0xE0) == 0xC0)
        {
            more = 1;
            value = lead & 0x1F;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            more = 2;
            value = lead & 0x0F;
        }
        else
        {
            throw new TolqFormatException();
        }
        for (int i = 0; i < more; ++i)
        {
            int next = ReadByte();
            if ((next & 0xC0) != 0x80)
                throw new TolqFormatException();
            value = (value << 6) | (next & 0x3F);
        }
        return (char)value;
    }

    // Low, middle and high words of the magnitude, then the flags; flags the
    // platform refuses (a scale above 28, stray bits) are a damaged save.
    public decimal ReadDecimal()
    {
        int[] bits = { ReadInt32(), ReadInt32(), ReadInt32(), ReadInt32() };
        try
        {
            return new decimal(bits);
        }
        catch (ArgumentException)
        {
            throw new TolqFormatException();
        }
    }

    // The 7-bit-group byte count is checked against the bytes left before the
    // text is allocated.
    public string ReadString()
    {
        int count = 0;
        int shift = 0;
        while (true)
        {
            if (shift >= 35)
                throw new TolqFormatException();
            byte group = ReadByte();
            count |= (group & 0x7F) << shift;
            shift += 7;
            if ((group & 0x80) == 0)
                break;
        }
        if (count < 0 || count > Remaining())
            throw new TolqFormatException();
        if (count == 0)
            return "";
        return m_Encoding.GetString(stream.ReadBytes(count));
    }

    public byte[] ReadCountedBytes()
    {
        return stream.ReadBytes(ReadByte());
    }

    // ---- counts

    long Remaining() { return stream.length - stream.position; }

    // An Int32 count of elements that each take at least leastSize bytes.
    int ReadCount(int leastSize)
    {
        int count = ReadInt32();
        if (count < 0 || count > Remaining() / leastSize)
            throw new TolqFormatException();
        return count;
    }

    static int CheckedCount(long count)
    {
        if (count < 0 || count > int.MaxValue)
            throw new TolqFormatException();
        return (int)count;
    }

    static int LeastSize(TolqType handler)
    {
        int size;
        if (handler == null || handler.type == null || !s_LeastSizes.TryGetValue(handler.type.FullName, out size))
            return 1;
        return size;
    }

    public void Dispose()
    {
        binaryReader.Close();
    }
}
