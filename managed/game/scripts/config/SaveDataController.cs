// Loads or makes the player's record and writes it back. Every write also
// goes to the last good save, a file of its own in the device's library
// folder, beside the preference store rather than inside it: whatever damages
// the store's file (a cut, a changed header, garbage) cannot reach the copy.
// A record that exists but cannot be read is kept, byte for byte, in a file of
// that folder too, and the last good save is read in its place (a fresh record
// only when there is none), as it is when the record is gone but its copy is
// not: a damaged save never costs the progress that was saved before it. A
// copy that cannot be read is kept aside the same way before it is replaced.
using System.IO;
using System.Text;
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
    const string kLastGoodUnreadable = "; the last good save could not be read either ({0}): {1}, and a new save was created";
    const string kOnlyLastGoodUnreadable = "SaveDataController: the last good save could not be read ({0}); {1}, and it is written again from the save";
    const string kLastGoodNotWritten = "SaveDataController: the last good save could not be written to {0} ({1})";
    const string kNoCopy = "no record";
    const string kTemporarySuffix = ".new";

    public PlayerSaveData data;
    public string fileName = "playerdata.txt";

    static SaveDataController s_Instance;
    public static SaveDataController Instance { get { return s_Instance; } }

    // Raised once a Load has given the controller its record.
    public static event System.Action Loaded;
    bool m_RaisingLoaded;
    bool m_LastGoodFailureLogged;

    // The device's library folder: the caches' parent (the caches themselves
    // may be emptied by the system).
    public static string KeptFolder { get { return Path.GetDirectoryName(Application.temporaryCachePath); } }
    public string LastGoodPath { get { return Path.Combine(KeptFolder, fileName + LastGoodSuffix); } }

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
        string copyError;
        PlayerSaveData good = ReadLastGood(out copyError);
        if (Tolq.Exists(fileName, SaveHelper.settings))
        {
            string error;
            data = SaveHelper.LoadXml<PlayerSaveData>(fileName, out error);
            if (data != null)
            {
                if (copyError != null)
                    Debug.LogLevel1(string.Format(kOnlyLastGoodUnreadable, copyError, KeepLastGoodAside()));
                // A record an earlier build wrote has no copy yet, or one in
                // the preference store.
                SaveLastGood();
            }
            else
            {
                string line = string.Format(kUnreadable, error ?? kNoCopy) + KeepAside(fileName, RecordBytes());
                UseLastGoodOrStartAgain(good, copyError, line);
            }
        }
        else if (good != null || copyError != null)
        {
            // No record, yet its copy is there: the record's entry was lost
            // (a damaged preference store), not a first start.
            UseLastGoodOrStartAgain(good, copyError, kMissing);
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
    // that begins with what happened to the record ends by saying so; a fresh
    // record when there is no readable copy (a damaged one kept aside).
    void UseLastGoodOrStartAgain(PlayerSaveData good, string copyError, string line)
    {
        if (good != null)
        {
            data = good;
            // The copy too: one an earlier build kept in the store must not
            // wait for the next save to leave it.
            Save();
            Debug.LogLevel1(line + string.Format(kLastGoodRead, data.stage, data.points));
            return;
        }
        string ending = copyError != null ? string.Format(kLastGoodUnreadable, copyError, KeepLastGoodAside()) : kFreshRecord;
        data = new PlayerSaveData();
        Save();
        Debug.LogLevel1(line + ending);
    }

    // The copy as its file holds it or, written by an earlier build, as the
    // preference entry under the record's key + ".lastgood"; null with the
    // reason in error when there is one but it cannot be read (error null
    // when there is none).
    PlayerSaveData ReadLastGood(out string error)
    {
        error = null;
        string key = fileName + LastGoodSuffix;
        byte[] stored = null;
        try
        {
            if (File.Exists(LastGoodPath))
                stored = File.ReadAllBytes(LastGoodPath);
        }
        catch (System.Exception e)
        {
            error = e.Message;
            return null;
        }
        if (stored == null)
            return Tolq.Exists(key, SaveHelper.settings) ? SaveHelper.LoadXml<PlayerSaveData>(key, out error) : null;
        // Read through the store's own path, under the key an earlier build
        // used, which holds it only for the read.
        bool wasThere = Tolq.Exists(key, SaveHelper.settings);
        try
        {
            StoreBytes(key, stored);
            PlayerSaveData good = SaveHelper.LoadXml<PlayerSaveData>(key, out error);
            if (good == null && error == null)
                error = kNoCopy;
            return good;
        }
        catch (System.Exception e)
        {
            error = e.Message;
            return null;
        }
        finally
        {
            if (!wasThere)
                Tolq.Delete(key, SaveHelper.settings);
        }
    }

    // The bytes the store keeps for a key: a preference's text as it is (it
    // may not even be base64, which the kit's raw read refuses).
    static byte[] StoredBytes(string key)
    {
        TolqSettings source = SaveHelper.settings.Clone(key);
        if (source.saveLocation == TolqLocation.PlayerPrefs)
            return Encoding.UTF8.GetBytes(PlayerPrefs.GetString(source.filenameData.relativePath, ""));
        return Tolq.LoadRaw(key, SaveHelper.settings);
    }

    static void StoreBytes(string key, byte[] bytes)
    {
        TolqSettings target = SaveHelper.settings.Clone(key);
        if (target.saveLocation == TolqLocation.PlayerPrefs)
            PlayerPrefs.SetStringOrThrow(target.filenameData.relativePath, Encoding.UTF8.GetString(bytes));
        else
            Tolq.SaveRaw(bytes, key, SaveHelper.settings);
    }

    byte[] RecordBytes()
    {
        try
        {
            return StoredBytes(fileName);
        }
        catch (System.Exception)
        {
            return null;
        }
    }

    // The part of the one line that says where the damaged bytes went: a
    // file of the library folder, which holds any bytes (a preference cannot
    // hold a zero byte).
    static string KeepAside(string name, byte[] bytes)
    {
        try
        {
            if (bytes == null)
                bytes = new byte[0];
            WriteWhole(Path.Combine(KeptFolder, name + UnreadableSuffix), bytes);
            return string.Format(kKeptAside, name + UnreadableSuffix);
        }
        catch (System.Exception e)
        {
            return string.Format(kNotKeptAside, e.Message);
        }
    }

    string KeepLastGoodAside()
    {
        byte[] bytes = null;
        try
        {
            bytes = File.Exists(LastGoodPath) ? File.ReadAllBytes(LastGoodPath) : StoredBytes(fileName + LastGoodSuffix);
        }
        catch (System.Exception e)
        {
            return string.Format(kNotKeptAside, e.Message);
        }
        return KeepAside(fileName + LastGoodSuffix, bytes);
    }

    // A new file beside the old one, on the disk, then renamed over it: a
    // crash or a full disk leaves the old file or the new, never a torn one.
    static void WriteWhole(string path, byte[] bytes)
    {
        string temporary = path + kTemporarySuffix;
        try
        {
            using (FileStream stream = new FileStream(temporary, FileMode.Create, FileAccess.Write))
            {
                stream.Write(bytes, 0, bytes.Length);
                stream.Flush(true);
            }
            if (File.Exists(path))
                File.Replace(temporary, path, null);
            else
                File.Move(temporary, path);
        }
        catch
        {
            if (File.Exists(temporary))
                File.Delete(temporary);
            throw;
        }
    }

    // The copy of the record just written, taken from the store as it holds
    // it; the earlier builds' entry of the copy goes once the file has it.
    void SaveLastGood()
    {
        try
        {
            WriteWhole(LastGoodPath, StoredBytes(fileName));
            m_LastGoodFailureLogged = false;
            string key = fileName + LastGoodSuffix;
            if (Tolq.Exists(key, SaveHelper.settings))
                Tolq.Delete(key, SaveHelper.settings);
        }
        catch (System.Exception e)
        {
            // Every pop saves: a disk that stays full is told once.
            if (!m_LastGoodFailureLogged)
                Debug.LogLevel1(string.Format(kLastGoodNotWritten, LastGoodPath, e.Message));
            m_LastGoodFailureLogged = true;
        }
    }

    // The record, then its copy: a write cut short between the two leaves
    // one of them whole.
    public void Save()
    {
        SaveRecord(fileName, data);
        SaveLastGood();
    }

    // The whole record rewritten under the key.
    public static void SaveRecord(string key, PlayerSaveData record) { SaveHelper.SaveXml(key, record); }

    public void AddRatedVersion(string version)
    {
        data.ratedVersions.Add(version);
        Save();
    }
}
