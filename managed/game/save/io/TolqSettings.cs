// Everything one save or load needs to know: the addressed file and tag, the
// storage location, the content encryption, the web credentials, which parts
// of a mesh are stored and the copy buffer size. Made per operation, starting
// from the process-wide defaults.
using System;

public class TolqSettings
{
    const byte kMeshOptionCount = 7;
    static readonly string[] s_ImageExtensions = { ".png", ".jpg", ".jpeg" };

    public TolqFilenameData filenameData;
    public string encryptionPassword;
    public string webUsername;
    public string webPassword;
    public string webFilename;
    public TolqLocation saveLocation;
    public int streamToFile;
    public bool encrypt;
    public TolqEncryptionType encryptionType;
    public bool saveNormals;
    public bool saveUV;
    public bool saveUV2;
    public bool saveTangents;
    public bool saveSubmeshes;
    public bool saveSkinning;
    public bool saveColors;
    public byte meshOptionCount;
    public int fileMode;
    public int bufferSize;

    public TolqSettings()
    {
        filenameData = TolqFilenameData.Empty();
        ApplyDefaults();
    }

    // The identifier's query parameters apply to this object.
    public TolqSettings(string identifier) : this()
    {
        filenameData = new TolqFilenameData(identifier, this);
    }

    public TolqSettings(TolqLocation location) : this()
    {
        saveLocation = location;
    }

    void ApplyDefaults()
    {
        TakeProcessDefaults();
        saveNormals = saveUV = saveUV2 = saveTangents = saveSubmeshes = saveSkinning = saveColors = true;
        meshOptionCount = kMeshOptionCount;
        fileMode = 0;
        bufferSize = TolqDefaults.defaultBufferSize;
        // The first settings object already carries what the start-up prefab
        // configures; its buffer size stays the one taken above.
        if (!Tolq.initialised)
        {
            Tolq.Init();
            TakeProcessDefaults();
        }
    }

    // The location and the values a start-up prefab configures.
    void TakeProcessDefaults()
    {
        saveLocation = TolqDefaults.defaultLocation;
        streamToFile = TolqDefaults.defaultStreamToFile;
        encrypt = TolqDefaults.defaultEncrypt;
        encryptionPassword = TolqDefaults.defaultEncryptionPassword;
        encryptionType = TolqDefaults.defaultEncryptionType;
        webUsername = TolqDefaults.defaultWebUsername;
        webPassword = TolqDefaults.defaultWebPassword;
        webFilename = TolqDefaults.defaultWebFilename;
    }

    public string tag
    {
        get { return filenameData.tag; }
        set { filenameData.tag = value; }
    }

    // The buffer size is not copied: a clone has the default.
    public TolqSettings Clone()
    {
        TolqSettings clone = new TolqSettings();
        clone.filenameData = filenameData;
        clone.saveLocation = saveLocation;
        clone.streamToFile = streamToFile;
        clone.encrypt = encrypt;
        clone.encryptionPassword = encryptionPassword;
        clone.encryptionType = encryptionType;
        clone.webUsername = webUsername;
        clone.webPassword = webPassword;
        clone.webFilename = webFilename;
        clone.saveNormals = saveNormals;
        clone.saveUV = saveUV;
        clone.saveUV2 = saveUV2;
        clone.saveTangents = saveTangents;
        clone.saveSubmeshes = saveSubmeshes;
        clone.saveSkinning = saveSkinning;
        clone.saveColors = saveColors;
        clone.meshOptionCount = meshOptionCount;
        clone.fileMode = fileMode;
        return clone;
    }

    // The parse starts from the tag the clone holds: it stays unless the
    // identifier names another.
    public TolqSettings Clone(string identifier)
    {
        TolqSettings clone = Clone();
        clone.filenameData = new TolqFilenameData(identifier, clone);
        return clone;
    }

    public byte[] GetMeshFlagBytes()
    {
        return new byte[] {
            meshOptionCount, Flag(saveNormals), Flag(saveUV), Flag(saveUV2), Flag(saveTangents),
            Flag(saveSubmeshes), Flag(saveSkinning), Flag(saveColors) };
    }

    // Older saves carry fewer flags: those they lack keep their values.
    public void SetMeshFlags(byte[] flags)
    {
        if (flags.Length > 3)
        {
            saveNormals = flags[0] != 0;
            saveUV = flags[1] != 0;
            saveUV2 = flags[2] != 0;
            saveTangents = flags[3] != 0;
        }
        if (flags.Length > 4)
            saveSubmeshes = flags[4] != 0;
        if (flags.Length > 5)
            saveSkinning = flags[5] != 0;
        if (flags.Length >= 7)
            saveColors = flags[6] != 0;
    }

    public bool HasImageExtension()
    {
        string extension = (filenameData.extension ?? "").ToLowerInvariant();
        foreach (string image in s_ImageExtensions)
        {
            if (string.Equals(extension, image, StringComparison.Ordinal))
                return true;
        }
        return false;
    }

    static byte Flag(bool value) { return value ? (byte)1 : (byte)0; }
}
