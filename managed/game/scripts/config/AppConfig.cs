// One build variant's configuration: identifiers of the application, its
// store entry and URL scheme, and the keys of the ad, analytics and back-end
// clients. Every key is deployment data written by the data builder, never
// text in the code.
using System;

[Serializable]
public class AppConfigNamedEntry
{
    public string name;
    public string value;
}

// The switches a configuration can carry, looked up by identifier.
public enum AppOptionId
{
    None = 0,
    Ads = 1,
    Analytics = 2,
    Backend = 3
}

[Serializable]
public class AppConfigOption
{
    public string name;
    public string value;
    public AppOptionId identifier;
    public bool enabled;
}

[Serializable]
public class AppConfig
{
    const string kNoOption = "AppConfig: no enabled option ";

    public string identifier = "";
    public string version = "";
    public string storeAppId = "";
    public string ownUrlScheme = "";
    public AppConfigNamedEntry[] namedEntries = new AppConfigNamedEntry[0];
    public string mediationPublisherId = "";
    public string analyticsKey = "";
    public AppConfigOption[] options = new AppConfigOption[0];
    public string interstitialAppId = "";
    public string interstitialAppSignature = "";
    public string backendAppId = "";
    public string backendApiKey = "";
    public string webPageUrl = "";
    // The video ad network account: its application id and the zone ids of
    // the plain and the rewarded video zones.
    public string videoAdAppId = "";
    public string videoAdVideoZone = "";
    public string videoAdRewardedZone = "";
    // The save kit's web server script: its address, user name and password.
    public string saveWebUrl = "";
    public string saveWebUsername = "";
    public string saveWebPassword = "";
    // The name the holder files this configuration under.
    public string name = "";

    // The record of an XML text (the data builder's built-in configuration).
    public static AppConfig FromXml(string text) { return XmlRecords.Read<AppConfig>(text) as AppConfig; }

    public AppConfigNamedEntry FindNamedEntry(string entryName)
    {
        foreach (AppConfigNamedEntry entry in namedEntries ?? new AppConfigNamedEntry[0])
        {
            if (entry != null && entry.name == entryName)
                return entry;
        }
        return null;
    }

    public string[] GetNamedEntryNames()
    {
        AppConfigNamedEntry[] entries = namedEntries ?? new AppConfigNamedEntry[0];
        return Array.ConvertAll(entries, e => e != null ? e.name : null);
    }

    public AppConfigOption FindOption(AppOptionId id)
    {
        foreach (AppConfigOption option in options ?? new AppConfigOption[0])
        {
            if (option != null && option.identifier == id && option.enabled)
                return option;
        }
        QortaEngine.Debug.LogLevel1(kNoOption + id);
        return null;
    }

    public AppConfigOption FindOptionByName(string optionName)
    {
        foreach (AppConfigOption option in options ?? new AppConfigOption[0])
        {
            if (option != null && option.name == optionName)
                return option;
        }
        return null;
    }
}
