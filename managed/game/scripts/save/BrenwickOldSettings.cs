// The settings of one legacy save read: the parsed identifier, the password
// of encrypted entries, where the value lives, and what the last entry
// header read said. Made from the defaults of BrenwickOldDefaults.
public class BrenwickOldSettings
{
    const byte kNoCode = 124;

    public string text2;
    public string text1;
    public string folderA;
    public BrenwickOldFilenameData filenameData;
    public string folderB;
    public string encryptionPassword;
    public byte option1 = 1;
    public byte option2 = 1;
    public byte option3 = 1;
    public byte valueCode = kNoCode;
    public byte collectionCode = kNoCode;
    public byte option4 = 1;
    public byte option5 = 4;
    public int option;
    public bool encrypted;
    public BrenwickOldLocation saveLocation;
    public int streamFromFile;

    public BrenwickOldSettings()
    {
        ApplyDefaults();
    }

    public BrenwickOldSettings(string identifier)
    {
        ApplyDefaults();
        filenameData = new BrenwickOldFilenameData(identifier, this);
    }

    void ApplyDefaults()
    {
        text2 = BrenwickOldDefaults.defaultText2;
        text1 = BrenwickOldDefaults.defaultText1;
        folderA = BrenwickOldDefaults.defaultFolderForPlatform1;
        folderB = BrenwickOldDefaults.defaultFolderForPlatforms2And7;
        encryptionPassword = BrenwickOldDefaults.defaultEncryptionPassword;
        option = BrenwickOldDefaults.defaultOption;
        streamFromFile = BrenwickOldDefaults.defaultStreamFromFile;
        saveLocation = BrenwickOldDefaults.defaultSaveLocation;
        option1 = option2 = option3 = option4 = 1;
        option5 = 4;
        valueCode = collectionCode = kNoCode;
        encrypted = false;
    }

    public string Tag
    {
        get { return filenameData.tag; }
        set { filenameData.tag = value; }
    }

    // Texts are shared, the identifier record copied.
    public BrenwickOldSettings Clone()
    {
        return (BrenwickOldSettings)MemberwiseClone();
    }

    // The copy keeps this object's tag.
    public BrenwickOldSettings Clone(string identifier)
    {
        BrenwickOldSettings copy = Clone();
        copy.filenameData = new BrenwickOldFilenameData(identifier, copy);
        return copy;
    }
}
