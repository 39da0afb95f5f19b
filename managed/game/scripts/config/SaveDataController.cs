// Loads or makes the player's record and writes it back. A record that exists
// but cannot be read is kept, byte for byte, under a second key before a fresh
// one replaces it, so a damaged save is never lost to the next write.
using QortaEngine;

public class SaveDataController : MonoBehaviour
{
    public const string UnreadableSuffix = ".unreadable";
    const string kDuplicate = "SaveDataController: a second controller in the scene is removed.";

    public PlayerSaveData data;
    public string fileName = "playerdata.txt";

    static SaveDataController s_Instance;
    public static SaveDataController Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
    }

    public void Load()
    {
        if (Tolq.Exists(fileName, SaveHelper.settings))
        {
            data = SaveHelper.LoadXml<PlayerSaveData>(fileName);
            if (data != null)
                return;
            KeepUnreadable();
        }
        data = new PlayerSaveData();
        Save();
        Debug.Log("SaveDataController: a new save was created");
    }

    void KeepUnreadable()
    {
        try
        {
            TolqSettings source = SaveHelper.settings.Clone(fileName);
            if (source.saveLocation == TolqLocation.PlayerPrefs)
            {
                // The preference text as it is: it may not even be base64,
                // which the kit's raw read refuses.
                string target = SaveHelper.settings.Clone(fileName + UnreadableSuffix).filenameData.relativePath;
                PlayerPrefs.SetString(target, PlayerPrefs.GetString(source.filenameData.relativePath, ""));
            }
            else
            {
                Tolq.SaveRaw(Tolq.LoadRaw(fileName, SaveHelper.settings), fileName + UnreadableSuffix, SaveHelper.settings);
            }
            Debug.LogWarning("SaveDataController: the unreadable save was kept under " + fileName + UnreadableSuffix);
        }
        catch (System.Exception e)
        {
            Debug.LogError(e);
        }
    }

    public void Save() { SaveRecord(fileName, data); }

    // The whole record rewritten under the key.
    public static void SaveRecord(string key, PlayerSaveData record) { SaveHelper.SaveXml(key, record); }

    public void AddRatedVersion(string version)
    {
        data.ratedVersions.Add(version);
        Save();
    }
}
