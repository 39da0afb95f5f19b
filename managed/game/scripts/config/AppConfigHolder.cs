// Keeps the build's configurations by name and makes one of them active.
// A holder with no configurations of its own takes the build's built-in one
// (the data builder's text asset), active when no name is set. Start-up
// cannot go on without one: a missing active configuration, or a debug-only
// set in a release build, quits with an error.
using System;
using System.Collections.Generic;
using QortaEngine;

public class AppConfigHolder : MonoBehaviour
{
    const string kDuplicate = "AppConfigHolder: a second holder in the scene is removed.";
    const string kDuplicateName = "AppConfigHolder: a second configuration is named ";
    const string kNoActive = "AppConfigHolder: no configuration is named ";
    const string kDebugOnly = "AppConfigHolder: this configuration set runs only in debug builds.";
    public const string BuiltInResource = "GameConfig/AppConfig";

    public string activeConfigName = "";
    public string pageUrl = "";
    public AppConfig[] configs = new AppConfig[0];
    public List<AppConfig> configList = new List<AppConfig>();
    public bool debugOnly;

    public static Dictionary<string, AppConfig> configsByName = new Dictionary<string, AppConfig>();
    static AppConfig s_Active;
    static AppConfigHolder s_Instance;

    public static AppConfig ActiveConfig() { return s_Active; }
    public static AppConfigHolder Instance() { return s_Instance; }

    public static AppConfig GetConfig(string configName)
    {
        AppConfig config;
        return configsByName.TryGetValue(configName ?? "", out config) ? config : null;
    }

    void Awake()
    {
        if (FindObjectsOfType(typeof(AppConfigHolder)).Length >= 2)
        {
            Debug.LogMessage(kDuplicate);
            DestroyImmediateDefault(gameObject);
            return;
        }
        s_Instance = this;
        BuildConfigs();
        CheckBuild();
    }

    void BuildConfigs()
    {
        if (configs == null || configs.Length == 0)
            TakeBuiltIn();
        foreach (AppConfig config in configs ?? new AppConfig[0])
        {
            if (config == null)
                continue;
            if (configsByName.ContainsKey(config.name))
            {
                Debug.LogLevel2(kDuplicateName + config.name);
                continue;
            }
            configsByName.Add(config.name, config);
        }
        if (!configsByName.TryGetValue(activeConfigName ?? "", out s_Active))
            Stop(kNoActive + "\"" + activeConfigName + "\".");
    }

    void TakeBuiltIn()
    {
        TextAsset asset = Resources.Load(BuiltInResource, typeof(TextAsset)) as TextAsset;
        AppConfig builtIn = asset != null ? SaveHelper.DeserializeXml<AppConfig>(asset.text) : null;
        if (builtIn == null)
            return;
        configs = new[] { builtIn };
        if (string.IsNullOrEmpty(activeConfigName))
            activeConfigName = builtIn.name;
    }

    void CheckBuild()
    {
        if (debugOnly && !Debug.isDebugBuild)
            Stop(kDebugOnly);
    }

    // Start-up cannot go on: the error, a quit request, and an exception that
    // ends the caller's step.
    public static void Stop(string message)
    {
        Debug.LogLevel2(message);
        Application.Quit();
        throw new InvalidOperationException(message);
    }

    public void CopyConfigsToList() { configList = new List<AppConfig>(configs); }

    // Forgets the configurations of an earlier holder (a test or a reload).
    public static void Reset()
    {
        configsByName = new Dictionary<string, AppConfig>();
        s_Active = null;
        s_Instance = null;
    }

    // Makes the configuration active without a scene holder.
    public static void Activate(AppConfig config)
    {
        configsByName[config.name] = config;
        s_Active = config;
    }
}
