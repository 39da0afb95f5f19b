// The kit's writes to the player preferences. Keys come from stored settings
// and object names; one the preferences cannot keep (text with no faithful
// stored form) keeps nothing and warns, rather than throwing out of a
// control's change callbacks and skipping the listeners after it.
using System;
using QortaEngine;
using Object = QortaEngine.Object;

public static partial class UiTools
{
    public static bool StorePreference(string key, string text, Object context)
    {
        return StorePreference(() => PlayerPrefs.SetStringOrThrow(key, text), context);
    }

    public static bool StorePreference(string key, int value, Object context)
    {
        return StorePreference(() => PlayerPrefs.SetIntOrThrow(key, value), context);
    }

    // The key itself stays out of the line: the text the preferences refuse
    // is one the log cannot carry either.
    static bool StorePreference(Action write, Object context)
    {
        try
        {
            write();
            return true;
        }
        catch (PlayerPrefsStoreException)
        {
            Debug.LogLevel1WithContext(ShortTypeName(context) + UiLiterals.PreferenceNotStored, context);
            return false;
        }
    }
}
