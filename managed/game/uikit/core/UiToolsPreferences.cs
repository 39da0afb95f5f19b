// The kit's writes to the player preferences. Keys come from stored settings
// and object names; one the preferences cannot keep (text with no faithful
// stored form) keeps nothing and warns, rather than throwing out of a
// control's change callbacks and skipping the listeners after it.
using QortaEngine;

public static partial class UiTools
{
    public static bool StorePreference(string key, string text, Object context)
    {
        try
        {
            PlayerPrefs.SetString(key, text);
            return true;
        }
        catch (PlayerPrefsException)
        {
            WarnPreferenceRefused(context);
            return false;
        }
    }

    public static bool StorePreference(string key, int value, Object context)
    {
        try
        {
            PlayerPrefs.SetInt(key, value);
            return true;
        }
        catch (PlayerPrefsException)
        {
            WarnPreferenceRefused(context);
            return false;
        }
    }

    // The key itself stays out of the line: the text the preferences refuse
    // is one the log cannot carry either.
    static void WarnPreferenceRefused(Object context)
    {
        Debug.LogWarning(ShortTypeName(context) + UiLiterals.PreferenceNotStored, context);
    }
}
