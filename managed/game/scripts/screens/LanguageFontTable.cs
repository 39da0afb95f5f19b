// The fonts of the languages that need their own, and the one of the chosen
// language. A language without a font has none here: its labels keep the
// font they were made with.
using System.Collections.Generic;
using QortaEngine;

public class LanguageFontTable : MonoBehaviour
{
    const string kDuplicate = "LanguageFontTable: a second table in the scene is removed.";
    const string kDuplicateLanguage = "LanguageFontTable: a second font for language ";
    const string kNoFont = "LanguageFontTable: no font for language ";

    public List<LanguageFont> fonts = new List<LanguageFont>();
    public Dictionary<string, UIFontAsset> fontsByLanguage = new Dictionary<string, UIFontAsset>();
    public UIFontAsset currentFont;
    bool m_Prepared;

    static LanguageFontTable s_Instance;

    public static LanguageFontTable Instance { get { return s_Instance; } }

    void Awake()
    {
        if (SceneSingleton.IsSecond(this, kDuplicate))
            return;
        s_Instance = this;
    }

    void Start() { Prepare(); }

    // A label whose start comes before this one's asks first: the font is
    // chosen then, once, or the label would keep its own whatever the language.
    void Prepare()
    {
        if (m_Prepared)
            return;
        m_Prepared = true;
        BuildIndex();
        SelectFont();
    }

    public void BuildIndex()
    {
        foreach (LanguageFont pair in fonts ?? new List<LanguageFont>())
        {
            if (pair == null)
                continue;
            string language = pair.language ?? "";
            if (fontsByLanguage.ContainsKey(language))
            {
                Debug.LogLevel1(kDuplicateLanguage + "\"" + language + "\" is skipped.");
                continue;
            }
            fontsByLanguage.Add(language, pair.font);
        }
    }

    public void SelectFont()
    {
        LanguageController chooser = LanguageController.Instance;
        string language = chooser != null ? chooser.language : TextTable.CurrentLanguage;
        if (!fontsByLanguage.TryGetValue(language ?? "", out currentFont))
        {
            currentFont = null;
            Debug.LogLevel1(kNoFont + "\"" + language + "\"; labels keep their own.");
        }
    }

    public UIFontAsset GetFont()
    {
        Prepare();
        return currentFont;
    }
}
