// Turns text keys into text in the current language. The texts come from the
// game's CSV table (a row a key, a column a language) or, without one, from a
// key=value resource named after the language. The chosen language is kept
// in the player preferences, and every UI root hears OnLanguageChanged when
// it changes so that labels fetch their texts again. A key followed by the
// variant suffix overrides the plain key where the table has it.
using System;
using System.Collections.Generic;
using QortaEngine;

public static class TextTable
{
    public const string LanguageChangedMessage = "OnLanguageChanged";

    static bool sourceLoaded;
    static string[] knownLanguages;
    static Dictionary<string, string> singleLanguageTable = new Dictionary<string, string>();
    static Dictionary<string, string[]> languageTable = new Dictionary<string, string[]>();
    static int languageIndex = -1;
    static string currentLanguage;

    // The table asset the game holds for its running variant; null leaves
    // the table to the resource named after the language.
    public static Func<TextAsset> gameTableAsset = VariantSettingsTable.ActiveTextTable;

    const int MaxLanguageNameLength = 32;

    // No key has no text: the answer is the key itself, null.
    public static string TextLookupByKey(string key)
    {
        if (key == null)
            return null;
        EnsureLoaded();
        string variant = key + UiLiterals.VariantSuffix;
        string[] row;
        string text;
        if (languageIndex != -1 && languageTable.TryGetValue(variant, out row))
        {
            if (languageIndex < row.Length)
                return row[languageIndex];
        }
        else if (singleLanguageTable.TryGetValue(variant, out text))
        {
            return text;
        }
        if (languageIndex != -1 && languageTable.TryGetValue(key, out row))
            return languageIndex < row.Length ? row[languageIndex] : key;
        if (singleLanguageTable.TryGetValue(key, out text))
            return text;
        return key;
    }

    public static string TextLookupLegacy(string key) { return TextLookupByKey(key); }

    public static bool TextKeyExists(string key)
    {
        if (key == null)
            return false;
        EnsureLoaded();
        string variant = key + UiLiterals.VariantSuffix;
        return languageTable.ContainsKey(variant) || singleLanguageTable.ContainsKey(variant) ||
               languageTable.ContainsKey(key) || singleLanguageTable.ContainsKey(key);
    }

    public static string CurrentLanguage
    {
        get
        {
            if (string.IsNullOrEmpty(currentLanguage))
            {
                Debug.LogMessage(UiLiterals.LanguageNotChosen + currentLanguage);
                string[] known = KnownLanguages;
                string fallback = known != null && known.Length > 0 ? known[0] : UiLiterals.DefaultLanguage;
                currentLanguage = PlayerPrefs.GetString(UiLiterals.LanguageKey, fallback);
                LoadAndSelectLanguage(currentLanguage);
            }
            return currentLanguage;
        }
        set
        {
            if (string.Equals(value, currentLanguage, StringComparison.Ordinal))
                return;
            currentLanguage = value;
            LoadAndSelectLanguage(value);
        }
    }

    public static string[] KnownLanguages
    {
        get
        {
            if (!sourceLoaded)
                LoadLanguageSource(PlayerPrefs.GetString(UiLiterals.LanguageKey, UiLiterals.DefaultLanguage));
            return knownLanguages;
        }
    }

    public static Dictionary<string, string[]> LanguageTable
    {
        get { EnsureLoaded(); return languageTable; }
        // No map forgets the rows (an empty table) and lets the next use load
        // the game's table again.
        set
        {
            languageTable = value ?? new Dictionary<string, string[]>();
            sourceLoaded = value != null;
        }
    }

    public static bool TextTableActive() { return true; }

    // Forgets every text and the language, as at start (a test or a reload).
    public static void Reset()
    {
        sourceLoaded = false;
        knownLanguages = null;
        singleLanguageTable = new Dictionary<string, string>();
        languageTable = new Dictionary<string, string[]>();
        languageIndex = -1;
        currentLanguage = null;
    }

    static void EnsureLoaded()
    {
        if (!sourceLoaded)
            CurrentLanguage = PlayerPrefs.GetString(UiLiterals.LanguageKey, UiLiterals.DefaultLanguage);
    }

    public static void LoadSingleLanguageAsset(TextAsset asset)
    {
        SetSingleLanguage(asset.name, new TextBytesReader(asset).ReadKeyValueLines());
    }

    public static bool LoadLanguageCsv(TextAsset asset)
    {
        var reader = new TextBytesReader(asset);
        BetterList<string> header = reader.ReadCsvRecord();
        if (header == null || header.count < 2)
            return false;
        header[0] = UiLiterals.KeyColumn;
        var names = new string[header.count - 1];
        for (int i = 1; i < header.count; ++i)
            names[i - 1] = header[i];
        knownLanguages = names;
        languageTable.Clear();
        for (BetterList<string> record = header; record != null; record = reader.ReadCsvRecord())
            AddTableRow(record);
        return true;
    }

    public static void SetSingleLanguage(string name, Dictionary<string, string> map)
    {
        currentLanguage = name;
        PlayerPrefs.SetStringOrThrow(UiLiterals.LanguageKey, name);
        singleLanguageTable = map;
        sourceLoaded = false;
        languageIndex = -1;
        knownLanguages = new[] { name };
        UIScreenRoot.BroadcastToUI(LanguageChangedMessage);
    }

    public static bool SelectLanguageColumn(string name)
    {
        languageIndex = -1;
        if (languageTable.Count == 0)
            return false;
        string[] header;
        if (!languageTable.TryGetValue(UiLiterals.KeyColumn, out header))
            return false;
        for (int i = 0; i < header.Length; ++i)
        {
            if (!string.Equals(header[i], name, StringComparison.Ordinal))
                continue;
            singleLanguageTable.Clear();
            languageIndex = i;
            currentLanguage = name;
            PlayerPrefs.SetStringOrThrow(UiLiterals.LanguageKey, name);
            UIScreenRoot.BroadcastToUI(LanguageChangedMessage);
            return true;
        }
        return false;
    }

    public static bool LoadLanguageSource(string name)
    {
        TextAsset asset = null;
        if (!sourceLoaded)
        {
            Func<TextAsset> fetch = gameTableAsset;
            asset = fetch != null ? fetch() : null;
        }
        sourceLoaded = true;
        if (asset != null && LoadLanguageCsv(asset))
            return true;
        if (string.IsNullOrEmpty(name))
            return false;
        if (!IsAcceptableLanguageName(name))
        {
            Debug.LogLevel1(UiLiterals.LanguageNameRefused);
            return false;
        }
        TextAsset single = Resources.Load(name, typeof(TextAsset)) as TextAsset;
        if (single == null)
            return false;
        LoadSingleLanguageAsset(single);
        return true;
    }

    // A name becomes a resource path: only a known language or a plain name
    // of letters, spaces, underscores and hyphens may.
    public static bool IsAcceptableLanguageName(string name)
    {
        if (string.IsNullOrEmpty(name))
            return false;
        if (knownLanguages != null && Array.IndexOf(knownLanguages, name) >= 0)
            return true;
        if (name.Length > MaxLanguageNameLength || !IsAsciiLetter(name[0]))
            return false;
        for (int i = 1; i < name.Length; ++i)
        {
            char c = name[i];
            if (!IsAsciiLetter(c) && c != ' ' && c != '_' && c != '-')
                return false;
        }
        return true;
    }

    static bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

    public static bool LoadAndSelectLanguage(string name)
    {
        if (!string.IsNullOrEmpty(name))
        {
            if (languageTable.Count == 0 && !LoadLanguageSource(name))
                return false;
            if (SelectLanguageColumn(name))
                return true;
        }
        if (singleLanguageTable.Count != 0)
            return true;
        languageTable.Clear();
        singleLanguageTable.Clear();
        if (string.IsNullOrEmpty(name))
            PlayerPrefs.DeleteKey(UiLiterals.LanguageKey);
        return false;
    }

    public static void AddTableRow(BetterList<string> cells)
    {
        if (cells.count < 2)
            return;
        var texts = new string[cells.count - 1];
        for (int i = 1; i < cells.count; ++i)
            texts[i - 1] = cells[i];
        try
        {
            languageTable.Add(cells[0], texts);
        }
        catch (ArgumentException e)
        {
            Debug.LogLevel2(UiLiterals.DuplicateRowStart + cells[0] + UiLiterals.DuplicateRowEnd + e.Message);
        }
    }
}
