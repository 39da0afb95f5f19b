// Writes the tagged entries of a save into a storage stream and, on Save,
// hands the new image to it merged with the entries stored before. Handlers
// call the untagged value writers and the primitive writers for payloads.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.ExceptionServices;
using System.Text;
using BrenwickSecurity;
using QortaEngine;

public partial class TolqWriter : IDisposable
{
    const string kUnsupportedPrefix = "Tolq: the type ";
    const string kUnsupportedSuffix = " cannot be saved: it has no type handler.";
    const string kNoStream = "Tolq: this build cannot store saves at this location.";
    const string kNoOpenEntry = "Tolq: no entry is open.";
    const string kBroken = "Tolq: the writer lost an entry it could not take back; it stores nothing.";

    public TolqSettings settings;
    public TolqStream stream;
    public List<string> writtenTags;
    BinaryWriter binaryWriter;
    // 0 while no entry is open: no entry's length field can start at 0.
    long lengthFieldPosition;
    bool m_Stored;
    bool m_Broken;
    bool m_Disposed;

    public TolqWriter(TolqSettings settings)
    {
        writtenTags = new List<string>();
        lengthFieldPosition = 0;
        this.settings = settings;
        stream = TolqStream.Create(settings, true);
        if (stream == null)
            throw new NotSupportedException(kNoStream);
        binaryWriter = new BinaryWriter(stream.stream, new UTF8Encoding(false));
    }

    public static TolqWriter Create(TolqSettings settings) { return new TolqWriter(settings); }

    // ---- tagged entries, handlers looked up

    public void Write<T>(string tag, T value)
    {
        Write(tag, value, HandlerOfValue(value));
    }

    public void WriteArray<T>(string tag, T[] value)
    {
        WriteArray(tag, value, HandlerOfElements(value));
    }

    public void Write2DArray<T>(string tag, T[,] value)
    {
        Write2DArray(tag, value, HandlerOfElements(value));
    }

    public void WriteDictionary<TKey, TValue>(string tag, Dictionary<TKey, TValue> value)
    {
        WriteDictionary(tag, value, TolqTypeRegistry.GetType(typeof(TKey)), TolqTypeRegistry.GetType(typeof(TValue)));
    }

    public void WriteList<T>(string tag, List<T> value) { WriteList(tag, value, TolqTypeRegistry.GetType(typeof(T))); }
    public void WriteHashSet<T>(string tag, HashSet<T> value) { WriteHashSet(tag, value, TolqTypeRegistry.GetType(typeof(T))); }
    public void WriteQueue<T>(string tag, Queue<T> value) { WriteQueue(tag, value, TolqTypeRegistry.GetType(typeof(T))); }
    public void WriteStack<T>(string tag, Stack<T> value) { WriteStack(tag, value, TolqTypeRegistry.GetType(typeof(T))); }

    // ---- tagged entries, handlers given

    // An unsupported type is refused before its header, and an entry whose
    // payload or length fails half-way (a handler's error, a full disk) is
    // taken back out: no partial entry is left.
    public void Write<T>(string tag, T value, TolqType handler)
    {
        if (!Supported(handler, ValueType(value)))
            return;
        long start = BeginEntry(tag, TolqTypeCode.None, handler, null);
        try { Write(value, handler); EndEntry(tag); }
        catch { AbandonEntry(start); throw; }
    }

    public void WriteArray<T>(string tag, T[] value, TolqType handler)
    {
        if (!Supported(handler, ElementType(value)))
            return;
        long start = BeginEntry(tag, TolqTypeCode.Array, handler, null);
        try { WriteArray(value, handler); EndEntry(tag); }
        catch { AbandonEntry(start); throw; }
    }

    public void Write2DArray<T>(string tag, T[,] value, TolqType handler)
    {
        if (!Supported(handler, ElementType(value)))
            return;
        long start = BeginEntry(tag, TolqTypeCode.Array, handler, null);
        try { Write2DArray(value, handler); EndEntry(tag); }
        catch { AbandonEntry(start); throw; }
    }

    public void WriteDictionary<TKey, TValue>(string tag, Dictionary<TKey, TValue> value, TolqType keyHandler, TolqType valueHandler)
    {
        if (!Supported(keyHandler, typeof(TKey)) || !Supported(valueHandler, typeof(TValue)))
            return;
        long start = BeginEntry(tag, TolqTypeCode.Dictionary, valueHandler, keyHandler);
        try { WriteDictionary(value, keyHandler, valueHandler); EndEntry(tag); }
        catch { AbandonEntry(start); throw; }
    }

    public void WriteList<T>(string tag, List<T> value, TolqType handler)
    {
        if (!Supported(handler, typeof(T)))
            return;
        long start = BeginEntry(tag, TolqTypeCode.List, handler, null);
        try { WriteList(value, handler); EndEntry(tag); }
        catch { AbandonEntry(start); throw; }
    }

    public void WriteHashSet<T>(string tag, HashSet<T> value, TolqType handler)
    {
        if (!Supported(handler, typeof(T)))
            return;
        long start = BeginEntry(tag, TolqTypeCode.HashSet, handler, null);
        try { WriteHashSet(value, handler); EndEntry(tag); }
        catch { AbandonEntry(start); throw; }
    }

    public void WriteQueue<T>(string tag, Queue<T> value, TolqType handler)
    {
        if (!Supported(handler, typeof(T)))
            return;
        long start = BeginEntry(tag, TolqTypeCode.Queue, handler, null);
        try { WriteQueue(value, handler); EndEntry(tag); }
        catch { AbandonEntry(start); throw; }
    }

    public void WriteStack<T>(string tag, Stack<T> value, TolqType handler)
    {
        if (!Supported(handler, typeof(T)))
            return;
        long start = BeginEntry(tag, TolqTypeCode.Stack, handler, null);
        try { WriteStack(value, handler); EndEntry(tag); }
        catch { AbandonEntry(start); throw; }
    }

    // ---- value writers, handlers looked up

    public void Write<T>(T value) { Write(value, HandlerOfValue(value)); }
    public void WriteArray<T>(T[] value) { WriteArray(value, HandlerOfElements(value)); }
    public void Write2DArray<T>(T[,] value) { Write2DArray(value, HandlerOfElements(value)); }

    public void WriteDictionary<TKey, TValue>(Dictionary<TKey, TValue> value)
    {
        WriteDictionary(value, TolqTypeRegistry.GetType(typeof(TKey)), TolqTypeRegistry.GetType(typeof(TValue)));
    }

    public void WriteList<T>(List<T> value) { WriteList(value, TolqTypeRegistry.GetType(typeof(T))); }
    public void WriteHashSet<T>(HashSet<T> value) { WriteHashSet(value, TolqTypeRegistry.GetType(typeof(T))); }
    public void WriteQueue<T>(Queue<T> value) { WriteQueue(value, TolqTypeRegistry.GetType(typeof(T))); }
    public void WriteStack<T>(Stack<T> value) { WriteStack(value, TolqTypeRegistry.GetType(typeof(T))); }

    // ---- value writers, handlers given

    public void Write<T>(T value, TolqType handler)
    {
        if (settings.encrypt)
        {
            WriteEncrypted(value, handler);
            return;
        }
        if (!Supported(handler, ValueType(value)))
            return;
        handler.Write(value, this);
    }

    public void WriteArray<T>(T[] value, TolqType handler)
    {
        if (settings.encrypt)
        {
            WriteArrayEncrypted(value, handler);
            return;
        }
        if (!Supported(handler, ElementType(value)))
            return;
        binaryWriter.Write(value.Length);
        for (int i = 0; i < value.Length; ++i)
            handler.Write(value[i], this);
    }

    public void Write2DArray<T>(T[,] value, TolqType handler)
    {
        if (settings.encrypt)
        {
            Write2DArrayEncrypted(value, handler);
            return;
        }
        if (!Supported(handler, ElementType(value)))
            return;
        binaryWriter.Write(2);
        binaryWriter.Write(value.GetUpperBound(0));
        binaryWriter.Write(value.GetUpperBound(1));
        int rows = value.GetLength(0);
        int columns = value.GetLength(1);
        for (int row = 0; row < rows; ++row)
        {
            for (int column = 0; column < columns; ++column)
                handler.Write(value[row, column], this);
        }
    }

    public void WriteDictionary<TKey, TValue>(Dictionary<TKey, TValue> value, TolqType keyHandler, TolqType valueHandler)
    {
        if (settings.encrypt)
        {
            WriteDictionaryEncrypted(value, keyHandler, valueHandler);
            return;
        }
        if (!Supported(keyHandler, typeof(TKey)) || !Supported(valueHandler, typeof(TValue)))
            return;
        binaryWriter.Write((byte)0);
        binaryWriter.Write((byte)0);
        binaryWriter.Write(value.Count);
        foreach (KeyValuePair<TKey, TValue> pair in value)
        {
            keyHandler.Write(pair.Key, this);
            valueHandler.Write(pair.Value, this);
        }
    }

    public void WriteList<T>(List<T> value, TolqType handler)
    {
        if (settings.encrypt)
        {
            WriteListEncrypted(value, handler);
            return;
        }
        if (!Supported(handler, typeof(T)))
            return;
        WriteSequence(value, value.Count, handler);
    }

    public void WriteHashSet<T>(HashSet<T> value, TolqType handler)
    {
        if (settings.encrypt)
        {
            WriteHashSetEncrypted(value, handler);
            return;
        }
        if (!Supported(handler, typeof(T)))
            return;
        WriteSequence(value, value.Count, handler);
    }

    // From head to tail.
    public void WriteQueue<T>(Queue<T> value, TolqType handler)
    {
        if (settings.encrypt)
        {
            WriteQueueEncrypted(value, handler);
            return;
        }
        if (!Supported(handler, typeof(T)))
            return;
        WriteSequence(value, value.Count, handler);
    }

    // From the bottom of the stack to its top, so that pushing in read order
    // restores it.
    public void WriteStack<T>(Stack<T> value, TolqType handler)
    {
        if (settings.encrypt)
        {
            WriteStackEncrypted(value, handler);
            return;
        }
        if (!Supported(handler, typeof(T)))
            return;
        T[] popOrder = value.ToArray();
        binaryWriter.Write((byte)0);
        binaryWriter.Write(popOrder.Length);
        for (int i = popOrder.Length - 1; i >= 0; --i)
            handler.Write(popOrder[i], this);
    }

    void WriteSequence<T>(IEnumerable<T> value, int count, TolqType handler)
    {
        binaryWriter.Write((byte)0);
        binaryWriter.Write(count);
        foreach (T element in value)
            handler.Write(element, this);
    }

    // ---- encrypted value writers: the plain payload built in a nested memory
    // writer, then stored as a byte count and its encryption.

    public void WriteEncrypted<T>(T value, TolqType handler)
    {
        if (!Supported(handler, ValueType(value)))
            return;
        using (TolqWriter nested = CreateEncryptionWriter())
        {
            nested.Write(value, handler);
            WriteCipherBytes(nested);
        }
    }

    public void WriteArrayEncrypted<T>(T[] value, TolqType handler)
    {
        if (!Supported(handler, ElementType(value)))
            return;
        using (TolqWriter nested = CreateEncryptionWriter())
        {
            nested.WriteArray(value, handler);
            WriteCipherBytes(nested);
        }
    }

    public void Write2DArrayEncrypted<T>(T[,] value, TolqType handler)
    {
        if (!Supported(handler, ElementType(value)))
            return;
        using (TolqWriter nested = CreateEncryptionWriter())
        {
            nested.Write2DArray(value, handler);
            WriteCipherBytes(nested);
        }
    }

    public void WriteDictionaryEncrypted<TKey, TValue>(Dictionary<TKey, TValue> value, TolqType keyHandler, TolqType valueHandler)
    {
        if (!Supported(keyHandler, typeof(TKey)) || !Supported(valueHandler, typeof(TValue)))
            return;
        using (TolqWriter nested = CreateEncryptionWriter())
        {
            nested.WriteDictionary(value, keyHandler, valueHandler);
            WriteCipherBytes(nested);
        }
    }

    public void WriteListEncrypted<T>(List<T> value, TolqType handler)
    {
        if (!Supported(handler, typeof(T)))
            return;
        using (TolqWriter nested = CreateEncryptionWriter())
        {
            nested.WriteList(value, handler);
            WriteCipherBytes(nested);
        }
    }

    public void WriteHashSetEncrypted<T>(HashSet<T> value, TolqType handler)
    {
        if (!Supported(handler, typeof(T)))
            return;
        using (TolqWriter nested = CreateEncryptionWriter())
        {
            nested.WriteHashSet(value, handler);
            WriteCipherBytes(nested);
        }
    }

    public void WriteQueueEncrypted<T>(Queue<T> value, TolqType handler)
    {
        if (!Supported(handler, typeof(T)))
            return;
        using (TolqWriter nested = CreateEncryptionWriter())
        {
            nested.WriteQueue(value, handler);
            WriteCipherBytes(nested);
        }
    }

    public void WriteStackEncrypted<T>(Stack<T> value, TolqType handler)
    {
        if (!Supported(handler, typeof(T)))
            return;
        using (TolqWriter nested = CreateEncryptionWriter())
        {
            nested.WriteStack(value, handler);
            WriteCipherBytes(nested);
        }
    }

    void WriteCipherBytes(TolqWriter nested)
    {
        byte[] bytes = nested.GetEncryptedBytes(settings.encryptionPassword);
        binaryWriter.Write(bytes.Length);
        binaryWriter.Write(bytes);
    }

    // Default settings otherwise: a mesh inside an encrypted value is written
    // with the default mesh flags.
    public TolqWriter CreateEncryptionWriter()
    {
        TolqSettings nested = new TolqSettings(TolqLocation.Memory);
        nested.encrypt = false;
        nested.encryptionType = settings.encryptionType;
        return new TolqWriter(nested);
    }

    public byte[] GetEncryptedBytes(string password)
    {
        binaryWriter.Flush();
        byte[] plain = stream.ReadAll();
        if (settings.encryptionType == TolqEncryptionType.Cipher)
            return new AesCipher(password, AesKeyLength.Key128).EncryptBytes(plain);
        return PasswordObfuscator.Obfuscate(plain, password);
    }

    // ---- entry pieces

    // False, with the unsupported-type error and nothing written, when no
    // value handler is given.
    public bool WriteHeader(string tag, TolqTypeCode collectionType, TolqType valueHandler, TolqType keyHandler)
    {
        if (valueHandler == null)
        {
            LogUnsupported(null);
            return false;
        }
        binaryWriter.Write((byte)TolqTypeCode.Marker);
        binaryWriter.Write(tag);
        binaryWriter.Flush();
        lengthFieldPosition = stream.position;
        binaryWriter.Write(0);
        if (settings.encrypt)
            binaryWriter.Write((byte)(settings.encryptionType != TolqEncryptionType.Cipher ? TolqTypeCode.Obfuscated : TolqTypeCode.Encrypted));
        if (collectionType != TolqTypeCode.None)
            binaryWriter.Write((byte)collectionType);
        binaryWriter.Write((byte)TolqTypeCode.HashFollows);
        binaryWriter.Write(valueHandler.hash);
        if (keyHandler != null)
            binaryWriter.Write(keyHandler.hash);
        return true;
    }

    public bool WriteHeader(TolqTypeCode collectionType, TolqType valueHandler, TolqType keyHandler)
    {
        return WriteHeader(settings.tag, collectionType, valueHandler, keyHandler);
    }

    public void WriteTerminator()
    {
        binaryWriter.Write((byte)TolqTypeCode.Terminator);
    }

    public void WriteLength()
    {
        if (lengthFieldPosition == 0)
            throw new InvalidOperationException(kNoOpenEntry);
        binaryWriter.Flush();
        long end = stream.position;
        stream.position = lengthFieldPosition;
        binaryWriter.Write((int)(end - lengthFieldPosition - 4));
        binaryWriter.Flush();
        stream.position = end;
        lengthFieldPosition = 0;
    }

    long BeginEntry(string tag, TolqTypeCode collectionType, TolqType valueHandler, TolqType keyHandler)
    {
        binaryWriter.Flush();
        long start = stream.position;
        try
        {
            WriteHeader(tag, collectionType, valueHandler, keyHandler);
        }
        catch
        {
            AbandonEntry(start);
            throw;
        }
        return start;
    }

    void EndEntry(string tag)
    {
        WriteTerminator();
        WriteLength();
        writtenTags.Add(tag);
    }

    // Entries are only ever appended, so cutting the stream back removes
    // exactly the entry that was begun. Called while the entry's own failure
    // is on its way to the caller: when the stream cannot be cut back either
    // (its disk is full), the writer is marked broken instead of raising a
    // second error, and a later Save refuses to store the partial entry.
    void AbandonEntry(long start)
    {
        try
        {
            binaryWriter.Flush();
            stream.SetLength(start);
            stream.position = start;
        }
        catch (Exception)
        {
            m_Broken = true;
        }
        lengthFieldPosition = 0;
    }

    // ---- raw and primitive writers

    public void WriteRaw(byte[] bytes)
    {
        if (bytes != null && bytes.Length > 0)
            binaryWriter.Write(bytes);
    }

    public void Write(bool value) { binaryWriter.Write(value); }
    public void Write(byte value) { binaryWriter.Write(value); }
    public void Write(sbyte value) { binaryWriter.Write(value); }
    public void Write(char value) { binaryWriter.Write(value); }
    public void Write(short value) { binaryWriter.Write(value); }
    public void Write(ushort value) { binaryWriter.Write(value); }
    public void Write(int value) { binaryWriter.Write(value); }
    public void Write(uint value) { binaryWriter.Write(value); }
    public void Write(long value) { binaryWriter.Write(value); }
    public void Write(ulong value) { binaryWriter.Write(value); }
    public void Write(float value) { binaryWriter.Write(value); }
    public void Write(double value) { binaryWriter.Write(value); }
    // Low, middle and high words of the magnitude, then the flags: the class
    // library's own decimal writer does not keep this order on every platform.
    public void Write(decimal value)
    {
        foreach (int word in decimal.GetBits(value))
            binaryWriter.Write(word);
    }

    public void Write(string value) { binaryWriter.Write(value); }

    // ---- file-level operations

    // A save rewrites the whole image: a cached tag index of the path would
    // then point into the old layout, so it is dropped.
    public void Save(bool merge = true)
    {
        if (m_Broken)
            throw new IOException(kBroken);
        binaryWriter.Flush();
        if (merge && stream.HasStoredData())
            MergeStoredEntries();
        binaryWriter.Flush();
        stream.Store();
        m_Stored = true;
        string path = settings.filenameData.absolutePath;
        if (path != null)
            TolqTagCache.Remove(path);
    }

    public void Delete(string tag)
    {
        writtenTags.Add(tag);
    }

    public bool Rename(string newTag) { return Rename(settings.tag, newTag); }

    // Nothing is written when the old tag is absent; the caller then must not
    // store, or the save would be replaced by an empty one.
    public bool Rename(string tag, string newTag)
    {
        using (TolqReader reader = new TolqReader(settings))
            return reader.RenameTag(tag, newTag, this);
    }

    public bool MergeStoredEntries()
    {
        using (TolqReader reader = new TolqReader(settings))
            return reader.CopyAllExcept(writtenTags, this);
    }

    // Releases everything, also when a step fails: the platform stream is
    // closed and a temporary file of an unsaved writer removed. Closing an
    // unsaved writer's stream flushes bytes that are thrown away, and a writer
    // goes unsaved mostly because an error stopped it, which is then on its
    // way to the caller (a using block disposes while it propagates): its
    // failures are not raised, so they cannot replace that first error. After
    // a save nothing is left to lose, and the first failure of the release
    // is raised.
    public void Dispose()
    {
        if (m_Disposed)
            return;
        m_Disposed = true;
        Exception first = TolqFile.CloseQuietly(stream.stream);
        try
        {
            stream.Release();
        }
        catch (Exception e)
        {
            if (first == null)
                first = e;
        }
        if (first != null && m_Stored)
            ExceptionDispatchInfo.Capture(first).Throw();
    }

    // ---- helpers

    bool Supported(TolqType handler, Type type)
    {
        if (handler != null)
            return true;
        LogUnsupported(type);
        return false;
    }

    static void LogUnsupported(Type type)
    {
        Debug.LogLevel2(kUnsupportedPrefix + (type != null ? type.FullName : "(none)") + kUnsupportedSuffix);
    }

    static Type ValueType<T>(T value) { return value != null ? value.GetType() : typeof(T); }

    static Type ElementType(Array value) { return value.GetType().GetElementType(); }

    static TolqType HandlerOfValue<T>(T value)
    {
        if (value == null)
            throw new ArgumentNullException("value");
        return TolqTypeRegistry.GetType(value.GetType());
    }

    static TolqType HandlerOfElements(Array value)
    {
        return TolqTypeRegistry.GetType(ElementType(value));
    }
}
