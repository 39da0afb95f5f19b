// The text table as the game script tests fill it: one language's map, as a
// key=value asset gives, or a CSV table of named columns read on first use;
// and the table forgotten again afterwards.
using System;
using System.Collections.Generic;
using System.Text;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    static class TestTexts
    {
        public static void Single(string language, Dictionary<string, string> texts)
        {
            PlayerPrefs.DeleteKey(UiLiterals.LanguageKey);
            TextTable.Reset();
            TextTable.gameTableAsset = () => null;
            TextTable.SetSingleLanguage(language, texts);
        }

        // The columns are asked for when the table first loads.
        public static void Columns(Func<string[]> languages)
        {
            PlayerPrefs.DeleteKey(UiLiterals.LanguageKey);
            TextTable.Reset();
            TextTable.gameTableAsset = () =>
                TestEngine.AddTextResource("texts/columns", Encoding.UTF8.GetBytes(UiLiterals.KeyColumn + "," + string.Join(",", languages()) + "\n"));
        }

        public static void Restore()
        {
            TextTable.gameTableAsset = VariantSettingsTable.ActiveTextTable;
            TextTable.Reset();
            PlayerPrefs.DeleteKey(UiLiterals.LanguageKey);
        }
    }
}
