// Chooses the language of every text at start-up: the device's language when
// the game has texts for it, the running variant's default language otherwise;
// a debug build may force one. What the text table does not hold falls back
// to the default too, and the text table then loads the chosen column.
using System.Collections.Generic;
using QortaEngine;

public class LanguageController : MonoBehaviour
{
    // The column names of the text table.
    public const string English = UiLiterals.DefaultLanguage;
    public const string French = "French";
    public const string German = "German";
    public const string Portuguese = "Portuguese";
    public const string Russian = "Russian";
    public const string Japanese = "Japanese";
    public const string Korean = "Korean";
    public const string Chinese = "Chinese";
    public const string Spanish = "Spanish";

    const string kDuplicate = "LanguageController: a second controller in the scene is removed.";
    const string kApplied = "LanguageController: texts in ";
    const string kForcedInRelease = "LanguageController: a forced language runs only in debug builds; quitting.";

    // The engine's system language numbers the game has texts for, beside their columns.
    static readonly int[] kSystemLanguages = { 10, 14, 15, 28, 30, 22, 23, 6, 34 };
    static readonly string[] kColumns = { English, French, German, Portuguese, Russian, Japanese, Korean, Chinese, Spanish };

    public string debugLanguage = "";
    public string language = English;
    public bool useDebugLanguage;

    static LanguageController s_Instance;

    public static LanguageController Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
        RefreshLanguage();
        ApplyLanguage();
    }

    void Start()
    {
        if (useDebugLanguage && !Debug.isDebugBuild)
        {
            Debug.LogLevel2(kForcedInRelease);
            Application.Quit();
        }
    }

    public void RefreshLanguage() { language = PickLanguage(); }

    public string PickLanguage()
    {
        string fallback = VariantSettingsTable.GetDefaultLanguage();
        if (useDebugLanguage && Debug.isDebugBuild)
            return debugLanguage;
        return ColumnOfSystemLanguage(Application.systemLanguage) ?? fallback;
    }

    // The text table's column for an engine system language number; null for
    // a language the game has no texts for.
    public static string ColumnOfSystemLanguage(int systemLanguage)
    {
        int at = System.Array.IndexOf(kSystemLanguages, systemLanguage);
        return at >= 0 ? kColumns[at] : null;
    }

    public void ApplyLanguage()
    {
        List<string> known = new List<string>(TextTable.KnownLanguages ?? new string[0]);
        if (!known.Contains(language))
            language = VariantSettingsTable.GetDefaultLanguage();
        Debug.LogMessage(kApplied + language);
        TextTable.CurrentLanguage = language;
    }
}
