// Holds the game data: the built-in text asset of the active configuration or
// the saved copy, whichever is newer, replaced by a newer copy from the back
// end. With neither readable the game cannot start.
using System;
using System.ComponentModel;
using QortaEngine;

public class GameDataHolder
{
    public const string ResourcePrefix = "GameData/";
    public const string SaveKey = "gamedata.xml";
    const string kNoData = "GameDataHolder: neither the saved nor the built-in game data can be read.";
    const string kNoSettings = "GameDataHolder: the game data has no settings.";

    public string resourcePrefix;
    public string saveKey;
    public string resourcePath;
    public GameData data;
    public bool loaded;

    static GameDataHolder s_Instance;

    public static GameDataHolder Instance()
    {
        if (s_Instance == null)
        {
            s_Instance = new GameDataHolder();
            s_Instance.resourcePrefix = ResourcePrefix;
            s_Instance.saveKey = SaveKey;
        }
        s_Instance.Load();
        return s_Instance;
    }

    public static void EnsureLoaded() { Instance(); }

    // Forgets the loaded data (a test, or a configuration change).
    public static void Reset() { s_Instance = null; }

    // Marked loaded only once it has data: a start-up that failed fails again.
    void Load()
    {
        if (loaded)
            return;
        AppConfig config = AppConfigHolder.ActiveConfig();
        if (config == null)
            throw new InvalidOperationException("GameDataHolder: no active configuration.");
        resourcePath = resourcePrefix + config.identifier;
        TextAsset asset = Resources.Load(resourcePath, typeof(TextAsset)) as TextAsset;
        GameData builtIn = asset != null ? SaveHelper.DeserializeXml<GameData>(asset.text) : null;
        if (Tolq.Exists(saveKey, SaveHelper.settings))
        {
            GameData saved = SaveHelper.LoadXml<GameData>(saveKey);
            if (saved == null)
                data = builtIn;
            else if (builtIn == null)
                data = saved;
            else
                data = saved.version < builtIn.version ? builtIn : saved;
        }
        else
        {
            data = builtIn;
            if (data != null)
                Save();
        }
        if (data == null)
        {
            Debug.LogLevel2(kNoData);
            throw new InvalidOperationException(kNoData);
        }
        loaded = true;
    }

    public GameData GetData() { return data; }
    public void SetData(GameData value) { data = value; }

    public void Save() { SaveHelper.SaveXml(saveKey, data); }

    public void ApplyUpdate(GameData newData)
    {
        data = newData;
        int categories = newData.promotion != null && newData.promotion.categories != null ? newData.promotion.categories.Count : 0;
        Debug.LogMessage("GameDataHolder: new game data with " + categories + " promotion categories");
        Save();
    }

    public AdSettings GetAdSettings() { return data.adSettings; }
    public PromoData GetPromotion() { return data.promotion; }
    public int GetAdKind() { return data.adKind; }

    public T GetSetting<T>(string settingName)
    {
        if (data.settings == null)
        {
            Debug.LogLevel1(kNoSettings);
            return default(T);
        }
        foreach (GameSetting setting in data.settings)
        {
            if (setting != null && setting.name == settingName)
                return (T)TypeDescriptor.GetConverter(typeof(T)).ConvertFromInvariantString(setting.value);
        }
        return default(T);
    }
}
