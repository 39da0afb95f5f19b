// Loads or makes the player's record and writes it back. Every write also
// goes to a second key, the last good save. A record that exists but cannot be
// read is kept, byte for byte, under a third key, and the last good save is
// read in its place (a fresh record only when there is none), as it is when
// the record is gone but its copy is not: a damaged save never costs the
// progress that was saved before it.
using QortaEngine;

public class SaveDataController : MonoBehaviour
{
    public const string UnreadableSuffix = ".unreadable";
    public const string LastGoodSuffix = ".lastgood";
    const string kDuplicate = "SaveDataController: a second controller in the scene is removed.";
    const string kUnreadable = "SaveDataController: the save could not be read ({0}); ";
    const string kKeptAside = "it is kept under {0}";
    const string kNotKeptAside = "it could not be kept aside ({0})";
    const string kLastGoodRead = " and the last good save (stage {0}, {1} points) is read in its place";
    const string kLoadFromLoaded = "SaveDataController: Load was called from a Loaded handler; the nested call was refused.";
    const string kMissing = "SaveDataController: the save is missing";
    const string kFreshRecord = " and, with no good save before it, a new save was created";

    public PlayerSaveData data;
    public string fileName = "playerdata.txt";

    static SaveDataController s_Instance;
    public static SaveDataController Instance { get { return s_Instance; } }

    // Raised once a Load has given the controller its record.
    public static event System.Action Loaded;
    bool m_RaisingLoaded;

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
    }

    public void Load()
    {
        // A Loaded handler that loads again would raise Loaded inside itself
        // until the stack ran out.
        if (m_RaisingLoaded)
        {
            Debug.LogLevel2(kLoadFromLoaded);
            return;
        }
        data = null;
        if (Tolq.Exists(fileName, SaveHelper.settings))
        {
            string error;
            data = SaveHelper.LoadXml<PlayerSaveData>(fileName, out error);
            if (data != null)
            {
                // A record an earlier build wrote has no copy yet.
                SaveRecord(fileName + LastGoodSuffix, data);
            }
            else
            {
                string line = string.Format(kUnreadable, error ?? "no record") + KeepUnreadable();
                if (!ReadLastGood(line))
                {
                    data = new PlayerSaveData();
                    Save();
                    Debug.LogLevel1(line + kFreshRecord);
                }
            }
        }
        else
        {
            // No record, yet its copy is there: the record's entry was lost
            // (a damaged line of the preference store), not a first start.
            ReadLastGood(kMissing);
        }
        if (data == null)
        {
            data = new PlayerSaveData();
            Save();
            Debug.LogMessage("SaveDataController: a new save was created");
        }
        System.Action loaded = Loaded;
        if (loaded == null)
            return;
        m_RaisingLoaded = true;
        try
        {
            loaded();
        }
        finally
        {
            m_RaisingLoaded = false;
        }
    }

    // The last good save in the record's place, written back, and the line
    // that begins with what happened to the record ends by saying so; false
    // when there is no readable one.
    bool ReadLastGood(string line)
    {
        string lastGood = fileName + LastGoodSuffix, ignored;
        PlayerSaveData good = Tolq.Exists(lastGood, SaveHelper.settings)
            ? SaveHelper.LoadXml<PlayerSaveData>(lastGood, out ignored) : null;
        if (good == null)
            return false;
        data = good;
        SaveRecord(fileName, data);
        Debug.LogLevel1(line + string.Format(kLastGoodRead, data.stage, data.points));
        return true;
    }

    // The part of the one line that says where the damaged bytes went.
    string KeepUnreadable()
    {
        try
        {
            TolqSettings source = SaveHelper.settings.Clone(fileName);
            if (source.saveLocation == TolqLocation.PlayerPrefs)
            {
                // The preference text as it is: it may not even be base64,
                // which the kit's raw read refuses.
                string target = SaveHelper.settings.Clone(fileName + UnreadableSuffix).filenameData.relativePath;
                PlayerPrefs.SetStringOrThrow(target, PlayerPrefs.GetString(source.filenameData.relativePath, ""));
            }
            else
            {
                Tolq.SaveRaw(Tolq.LoadRaw(fileName, SaveHelper.settings), fileName + UnreadableSuffix, SaveHelper.settings);
            }
            return string.Format(kKeptAside, fileName + UnreadableSuffix);
        }
        catch (System.Exception e)
        {
            return string.Format(kNotKeptAside, e.Message);
        }
    }

    // The record, then its copy: a write cut short between the two leaves
    // one of them whole.
    public void Save()
    {
        SaveRecord(fileName, data);
        SaveRecord(fileName + LastGoodSuffix, data);
    }

    // The whole record rewritten under the key.
    public static void SaveRecord(string key, PlayerSaveData record) { SaveHelper.SaveXml(key, record); }

    public void AddRatedVersion(string version)
    {
        data.ratedVersions.Add(version);
        Save();
    }
}
