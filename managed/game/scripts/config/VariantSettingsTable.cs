// The variants' settings by identifier, for the active configuration's
// variant. A variant the table does not hold cannot be played: the lookup
// stops start-up with an error naming it instead of going on with no scene,
// art or language.
using System.Collections.Generic;
using QortaEngine;

public class VariantSettingsTable : MonoBehaviour
{
    const string kDuplicate = "VariantSettingsTable: a second table in the scene is removed.";
    const string kDuplicateVariant = "VariantSettingsTable: a second entry for variant ";
    const string kUnknownVariant = "VariantSettingsTable: no settings for variant ";
    const string kNoConfiguration = "VariantSettingsTable: no active configuration names the variant.";

    public List<VariantSettings> variants = new List<VariantSettings>();

    public static Dictionary<string, VariantSettings> settingsByIdentifier = new Dictionary<string, VariantSettings>();
    static VariantSettingsTable s_Instance;

    public static VariantSettingsTable Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
        BuildIndex();
    }

    public void BuildIndex()
    {
        foreach (VariantSettings settings in variants ?? new List<VariantSettings>())
        {
            if (settings == null)
                continue;
            string key = settings.identifier ?? "";
            if (settingsByIdentifier.ContainsKey(key))
            {
                Debug.LogLevel1(kDuplicateVariant + "\"" + key + "\" is skipped.");
                continue;
            }
            settingsByIdentifier.Add(key, settings);
        }
    }

    public static bool GetCanRoam(string id) { return Lookup(id).canRoam; }

    public static string GetSceneName(string id)
    {
        VariantSettings settings = Lookup(id);
        return string.IsNullOrEmpty(settings.sceneName) ? settings.creaturePrefix : settings.sceneName;
    }

    public static string GetCreaturePrefix(string id) { return Lookup(id).creaturePrefix; }
    public static string GetAltCreaturePrefix(string id) { return Lookup(id).altCreaturePrefix; }

    public static int GetArtFacesRight() { return Lookup(ActiveIdentifier()).artFacesRight; }

    public static string GetDefaultLanguage()
    {
        string language = Lookup(ActiveIdentifier()).defaultLanguage;
        return string.IsNullOrEmpty(language) ? LanguageController.English : language;
    }

    // The running variant's text table; null without a configuration, a
    // record for it or a table in the record.
    public static TextAsset ActiveTextTable()
    {
        AppConfig config = AppConfigHolder.ActiveConfig();
        VariantSettings settings;
        if (config == null || !settingsByIdentifier.TryGetValue(config.identifier ?? "", out settings) || settings == null)
            return null;
        return settings.textTable;
    }

    static string ActiveIdentifier()
    {
        AppConfig config = AppConfigHolder.ActiveConfig();
        if (config == null)
            AppConfigHolder.Stop(kNoConfiguration);
        return config.identifier;
    }

    static VariantSettings Lookup(string id)
    {
        VariantSettings settings;
        if (!settingsByIdentifier.TryGetValue(id ?? "", out settings))
            AppConfigHolder.Stop(kUnknownVariant + "\"" + id + "\".");
        return settings;
    }

    // Forgets the variants of an earlier table (a test or a reload).
    public static void Reset()
    {
        settingsByIdentifier = new Dictionary<string, VariantSettings>();
        s_Instance = null;
    }
}
