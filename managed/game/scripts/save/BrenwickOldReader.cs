// Reads one value of the older save format: finds the entry by its tag, checks
// its header against the requested type and reads the value, decrypting it
// first when the header marks it encrypted. The bytes come from outside (a
// file or a preference), so every count is checked against what is left
// before anything is allocated or skipped.
using System;
using System.IO;
using System.Text;
using Durvan;
using QortaEngine;

public class BrenwickOldReader : IDisposable
{
    const byte kEntryMarker = 126;
    const byte kEncryptedMark = 127;
    const byte kIgnoredMark = 123;
    const byte kFirstCollection = 81;
    const byte kLastCollection = 100;
    const byte kNone = 124;
    // A zero byte where an entry marker is due ends the data (preference
    // values were padded with zeros by the older writer).
    const byte kPadding = 0;
    const int kTextureProperties = 5;

    public string currentTag = "";
    public BinaryReader reader;
    public BrenwickOldSettings settings;
    public int nextEntryPosition;
    public int entryPosition;
    public int entryStart;

    protected BrenwickOldReader(Stream source, BrenwickOldSettings settings)
    {
        this.settings = settings;
        reader = new BinaryReader(source, new UTF8Encoding(false, true));
    }

    public static BrenwickOldReader Create(BrenwickOldSettings settings)
    {
        switch (settings.saveLocation)
        {
            case BrenwickOldLocation.PlayerPrefs: return new BrenwickOldPrefsReader(settings);
            case BrenwickOldLocation.File: return new BrenwickOldFileReader(settings);
            default: return null;
        }
    }

    Stream Source { get { return reader.BaseStream; } }
    long Left { get { return Source.Length - Source.Position; } }

    public bool NextTag()
    {
        if (nextEntryPosition >= Source.Length)
            return false;
        Source.Position = nextEntryPosition;
        entryPosition = entryStart = nextEntryPosition;
        byte marker = reader.ReadByte();
        if (marker == kPadding)
        {
            nextEntryPosition = (int)Source.Length;
            return false;
        }
        if (marker != kEntryMarker)
            throw new FormatException("Brenwick: an entry does not start with its marker.");
        currentTag = ReadString();
        int length = reader.ReadInt32();
        if (length < 0 || length > Left)
            throw new EndOfStreamException("Brenwick: an entry is longer than the data left.");
        nextEntryPosition = (int)Source.Position + length;
        return true;
    }

    public bool ScanToTag(string tag)
    {
        while (NextTag())
        {
            if (currentTag == tag)
                return true;
        }
        return false;
    }

    public bool ScanToSettingsTag() { return ScanToTag(settings.filenameData.tag ?? ""); }

    public void ReadHeader(BrenwickOldTypeCode[] descriptor)
    {
        byte collection = (byte)descriptor[0];
        byte value = (byte)descriptor[1];
        bool mismatch = false;
        bool encryptedMark = false;
        while (true)
        {
            byte b = reader.ReadByte();
            if (b == kEncryptedMark)
            {
                encryptedMark = true;
                continue;
            }
            if (b == kIgnoredMark)
                continue;
            if (b >= kFirstCollection && b <= kLastCollection)
            {
                settings.collectionCode = b;
                if (collection == kNone || b != collection)
                    mismatch = true;
                continue;
            }
            if (b > kLastCollection)
                throw new FormatException("Brenwick: an entry header holds an unknown code.");
            settings.valueCode = b;
            settings.encrypted = encryptedMark;
            if (b != value || mismatch)
                throw new FormatException("Brenwick: the entry holds another type than the one asked for.");
            return;
        }
    }

    public object Read<T>()
    {
        if (settings.encrypted)
            return ReadEncrypted<T>();
        Type type = typeof(T);
        if (type == typeof(byte)) return reader.ReadByte();
        if (type == typeof(string)) return ReadString();
        if (type == typeof(char)) return ReadChar();
        if (type == typeof(short)) return reader.ReadInt16();
        if (type == typeof(ushort)) return reader.ReadUInt16();
        if (type == typeof(int)) return reader.ReadInt32();
        if (type == typeof(uint)) return reader.ReadUInt32();
        if (type == typeof(long)) return reader.ReadInt64();
        if (type == typeof(ulong)) return reader.ReadUInt64();
        if (type == typeof(float)) return reader.ReadSingle();
        if (type == typeof(double)) return reader.ReadDouble();
        if (type == typeof(bool)) return reader.ReadByte() != 0;
        if (type == typeof(Vector2)) return new Vector2(reader.ReadSingle(), reader.ReadSingle());
        if (type == typeof(Vector3)) return new Vector3(reader.ReadSingle(), reader.ReadSingle(), reader.ReadSingle());
        if (type == typeof(Vector4))
            return new Vector4(reader.ReadSingle(), reader.ReadSingle(), reader.ReadSingle(), reader.ReadSingle());
        if (type == typeof(Texture2D)) return ReadTexture();
        throw new NotSupportedException("Brenwick: a legacy value of type " + type.Name + " cannot be read.");
    }

    public object ReadEncrypted<T>()
    {
        byte[] bytes = ReadDecryptedBytes();
        using (BrenwickOldBytesReader plain = new BrenwickOldBytesReader(bytes))
            return plain.Read<T>();
    }

    public byte[] ReadDecryptedBytes()
    {
        byte[] encrypted = ReadCounted(reader.ReadInt32());
        return new AesPasswordCipher(settings.encryptionPassword, AesKeySize.Key128).DecryptBytes(encrypted);
    }

    // An empty texture that the stored image is loaded into, then as many of
    // the four sampling settings as the property count names; properties past
    // those are not read. A setting outside its enumeration is damaged data,
    // and a texture that could not be filled is destroyed before the error
    // goes on.
    Texture2D ReadTexture()
    {
        Texture2D texture = new Texture2D(0, 0);
        try
        {
            int count = reader.ReadByte();
            for (int property = 0; property < count && property < kTextureProperties; ++property)
            {
                switch (property)
                {
                    case 0: texture.LoadImage(ReadCounted(reader.ReadInt32())); break;
                    case 1: texture.filterMode = Defined<TextureFilter>(reader.ReadInt32()); break;
                    case 2: texture.anisoLevel = reader.ReadInt32(); break;
                    case 3: texture.wrapMode = Defined<TextureWrap>(reader.ReadInt32()); break;
                    default: texture.mipMapBias = reader.ReadSingle(); break;
                }
            }
        }
        catch
        {
            QortaEngine.Object.DestroyImmediateDefault(texture);
            throw;
        }
        return texture;
    }

    static T Defined<T>(int value)
    {
        if (!Enum.IsDefined(typeof(T), value))
            throw new FormatException("Brenwick: a texture setting holds an unknown value.");
        return (T)Enum.ToObject(typeof(T), value);
    }

    public Color ReadColor()
    {
        return new Color(reader.ReadSingle(), reader.ReadSingle(), reader.ReadSingle(), reader.ReadSingle());
    }

    public void ReadTerminator()
    {
        if (reader.ReadByte() != kIgnoredMark)
            throw new FormatException("Brenwick: an entry does not end with its terminator.");
    }

    public byte[] ReadAllBytes() { return ReadCounted(Source.Length); }

    // One character of 1 to 3 UTF-8 bytes; anything else is malformed data,
    // not the decoder's buffer complaint.
    char ReadChar()
    {
        try
        {
            return reader.ReadChar();
        }
        catch (ArgumentException)
        {
            throw new FormatException("Brenwick: a character value is not valid UTF-8.");
        }
    }

    // A 7-bit-grouped byte count, then UTF-8.
    string ReadString()
    {
        int count = 0;
        int shift = 0;
        while (true)
        {
            if (shift > 28)
                throw new FormatException("Brenwick: a string length is malformed.");
            byte b = reader.ReadByte();
            count |= (b & 0x7f) << shift;
            shift += 7;
            if ((b & 0x80) == 0)
                break;
        }
        return Encoding.UTF8.GetString(ReadCounted(count));
    }

    byte[] ReadCounted(long count)
    {
        if (count < 0 || count > Left)
            throw new EndOfStreamException("Brenwick: a count runs past the end of the data.");
        return reader.ReadBytes((int)count);
    }

    public virtual void Dispose()
    {
        if (reader != null)
            reader.Close();
    }
}
