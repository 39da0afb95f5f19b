// The one path by which the game stores and reads its records: XML text saved
// with the save kit under the game's settings (encrypted with the build's
// password). A key still held in the older format is read through the legacy
// reader until that read fails once; from then on its flag sends it to the
// kit. No exception of saving or loading reaches the caller.
using System;
using QortaEngine;

public static class SaveHelper
{
    // The build's save password, a 25-character deployment setting that the
    // data builder writes as this text asset (none: saves are not readable
    // by another build).
    public const string PasswordResource = "GameConfig/SavePassword";
    public const string MigrationSuffix = ".tolqMigrated";

    const string kWriteFailedEvent = "save_xml_write_failed";
    const string kReadFailedEvent = "saved_record_unreadable";
    const string kTextFailedEvent = "xml_record_text_rejected";
    const string kErrorKey = "error";
    const string kNoRecord = "the XML serializer returned no data";
    const string kNoText = "it holds no text";
    const string kNoPassword = "SaveHelper: the build has no save password; saves use an empty one.";
    const string kLegacyFailed = "SaveHelper: the older format could not be read for ";

    public static bool encrypt;
    public static string password;
    public static TolqSettings settings;

    static SaveHelper()
    {
        encrypt = true;
        TextAsset configured = Resources.Load(PasswordResource, typeof(TextAsset)) as TextAsset;
        password = configured != null ? configured.text.Trim() : "";
        if (password.Length == 0)
            Debug.LogLevel1(kNoPassword);
        settings = new TolqSettings();
        ApplySettings();
    }

    public static void ApplySettings()
    {
        settings.encrypt = encrypt;
        settings.encryptionPassword = password;
        settings.saveLocation = Application.isEditor ? TolqLocation.File : TolqLocation.PlayerPrefs;
    }

    public static void SaveXml<T>(string key, T value)
    {
        try
        {
            Tolq.Save(XmlRecords.Write(value), key, settings);
        }
        catch (Exception e)
        {
            AnalyticsController.LogEvent(kWriteFailedEvent, kErrorKey, e.ToString());
            Debug.LogLevel2(e);
        }
    }

    public static string MigrationFlag(string key) { return key + MigrationSuffix; }

    public static T Load<T>(string key)
    {
        if (PlayerPrefs.GetInt(MigrationFlag(key), 0) == 1)
            return LoadCurrent<T>(key);
        try
        {
            Debug.LogMessage("SaveHelper: reading " + key + " in the older format");
            BrenwickOldSettings old = new BrenwickOldSettings();
            old.encrypted = settings.encrypt;
            old.encryptionPassword = password;
            old.saveLocation = (BrenwickOldLocation)Enum.Parse(typeof(BrenwickOldLocation), settings.saveLocation.ToString(), true);
            return BrenwickOldSave.Load<T>(key, old);
        }
        catch (Exception e)
        {
            Debug.LogMessage(kLegacyFailed + key + " : " + e.Message);
            T value = LoadCurrent<T>(key);
            PlayerPrefs.SetIntOrThrow(MigrationFlag(key), 1);
            return value;
        }
    }

    public static T LoadCurrent<T>(string key)
    {
        Debug.LogMessage("SaveHelper: loading " + key);
        return Tolq.Load<T>(key, settings);
    }

    // Default when the record is absent or cannot be read.
    public static T LoadXml<T>(string key) where T : class
    {
        string error;
        T value = LoadXml<T>(key, out error);
        if (error != null)
            Debug.LogLevel2("SaveHelper: the record " + key + " could not be read: " + error);
        return value;
    }

    // The same read, leaving the failure's words to the caller: null with
    // the reason in error (null when the record was read or is absent).
    public static T LoadXml<T>(string key, out string error) where T : class
    {
        error = null;
        Debug.LogMessage("SaveHelper: loading the record " + key);
        if (!Tolq.Exists(key, settings))
        {
            Debug.LogLevel1("SaveHelper: no saved record " + key);
            return null;
        }
        try
        {
            string text = Load<string>(key);
            if (text == null)
            {
                error = kNoText;
                AnalyticsController.LogEvent(kReadFailedEvent, kErrorKey, kNoText);
                return null;
            }
            T value = XmlRecords.Read<T>(text) as T;
            if (value == null)
            {
                error = kNoRecord;
                AnalyticsController.LogEvent(kReadFailedEvent, kErrorKey, kNoRecord);
            }
            return value;
        }
        catch (Exception e)
        {
            error = e.Message;
            AnalyticsController.LogEvent(kReadFailedEvent, kErrorKey, e.ToString());
            return null;
        }
    }

    public static T DeserializeXml<T>(string text) where T : class
    {
        try
        {
            return Deserialize<T>(text, kTextFailedEvent);
        }
        catch (Exception e)
        {
            return Failed<T>(e, kTextFailedEvent);
        }
    }

    static T Deserialize<T>(string text, string failureEvent) where T : class
    {
        T value = XmlRecords.Read<T>(text) as T;
        if (value == null)
        {
            Debug.LogLevel2("SaveHelper: " + kNoRecord);
            AnalyticsController.LogEvent(failureEvent, kErrorKey, kNoRecord);
        }
        return value;
    }

    static T Failed<T>(Exception e, string failureEvent) where T : class
    {
        Debug.LogLevel2(e);
        AnalyticsController.LogEvent(failureEvent, kErrorKey, e.ToString());
        return null;
    }
}
