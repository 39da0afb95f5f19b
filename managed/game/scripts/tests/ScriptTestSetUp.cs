// The game script tests run without the start-up prefab: the save kit counts
// as set up with the game's handler table, and the save helper stores in
// preferences with a test password.
using AnalyticsKit;
using InterstitialKit;
using MediationKit;
using NUnit.Framework;
using QortaEngine;

namespace GameScripts.Tests
{
    [SetUpFixture]
    public class ScriptTestSetUp
    {
        public const string Password = "game-scripts-test-pass-25";

        [SetUp]
        public void SetUp()
        {
            Tolq.initialised = true;
            SaveTypeRegistration.RegisterSaveTypes();
            UseTestSettings();
        }

        public static void UseTestSettings()
        {
            SaveHelper.encrypt = true;
            SaveHelper.password = Password;
            SaveHelper.ApplySettings();
            SaveHelper.settings.saveLocation = TolqLocation.PlayerPrefs;
            AnalyticsAgent.Clear();
            DeleteKeptSaves();
        }

        // The copies the save controller keeps beside the preference store
        // outlive PlayerPrefs.DeleteAll: no test reads an earlier one's.
        public static void DeleteKeptSaves()
        {
            string folder = SaveDataController.KeptFolder;
            if (!System.IO.Directory.Exists(folder))
                return;
            foreach (string kept in System.IO.Directory.GetFiles(folder, "*" + SaveDataController.LastGoodSuffix + "*"))
                System.IO.File.Delete(kept);
            foreach (string kept in System.IO.Directory.GetFiles(folder, "*" + SaveDataController.UnreadableSuffix))
                System.IO.File.Delete(kept);
        }

        // Both ad kits answer only what a test scripts, with nothing left
        // from an earlier test.
        public static void ScriptAdKits()
        {
            InterstitialKitClient.scripted = true;
            MediationClient.scripted = true;
            InterstitialKitClient.Clear();
            MediationClient.Clear();
        }

        public static AppConfig Config(string identifier = "com.test.game", string version = "1.0")
        {
            AppConfig config = new AppConfig { name = "test", identifier = identifier, version = version,
                                               ownUrlScheme = "testgame", mediationPublisherId = "pub-1",
                                               interstitialAppId = "app-1", interstitialAppSignature = "sig-1" };
            AppConfigHolder.Reset();
            AppConfigHolder.Activate(config);
            return config;
        }
    }

    // The messages the engine log receives while it lives, by type.
    sealed class LogRecord : System.IDisposable
    {
        public readonly System.Collections.Generic.List<string> Lines = new System.Collections.Generic.List<string>();

        public LogRecord() { Application.RegisterLogCallback(Heard); }

        void Heard(string message, string stackTrace, LogType type) { Lines.Add(type + ": " + message); }

        public int Count(LogType type) { return Lines.FindAll(l => l.StartsWith(type + ": ")).Count; }

        public bool Any(string text) { return Lines.Exists(l => l.Contains(text)); }

        public void Dispose() { Application.RegisterLogCallback(null); }
    }
}
