// The game's start-up chain on loopback with the stand-ins answering as in the
// player: the configuration made active, the back end's credentials set, a
// newer game data taken and saved, the ad controller initialised from its
// weights running one interstitial cycle, and the player's record kept across
// a restart.
using System;
using System.Collections.Generic;
using InterstitialKit;
using MediationKit;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class StartupChainTests
    {
        static GameObject Inactive(string name)
        {
            GameObject gameObject = new GameObject(name);
            gameObject.SetActive(false);
            return gameObject;
        }

        static AppConfigHolder Holder(string active, params AppConfig[] configs)
        {
            GameObject gameObject = Inactive("configuration");
            AppConfigHolder holder = gameObject.AddComponent<AppConfigHolder>();
            holder.activeConfigName = active;
            holder.configs = configs;
            gameObject.SetActive(true);
            return holder;
        }

        [SetUp]
        public void Clean()
        {
            ScriptTestSetUp.UseTestSettings();
            AppConfigHolder.Reset();
            GameDataHolder.Reset();
            TestEngine.ClearResources();
            PlayerPrefs.DeleteAll();
        }

        [Test]
        public void ConfigurationsByName()
        {
            AppConfig first = new AppConfig { name = "live", identifier = "one" };
            AppConfig twin = new AppConfig { name = "live", identifier = "two" };
            AppConfigHolder holder;
            using (LogRecord log = new LogRecord())
            {
                holder = Holder("live", first, twin);
                Assert.AreEqual(1, log.Count(LogType.Error));
            }
            Assert.AreSame(first, AppConfigHolder.ActiveConfig());
            Assert.AreSame(holder, AppConfigHolder.Instance());
            Assert.AreSame(first, AppConfigHolder.GetConfig("live"));
            QortaEngine.Object.DestroyImmediateDefault(holder.gameObject);

            // Without configurations of its own, the build's built-in one.
            AppConfigHolder.Reset();
            AppConfig builtIn = new AppConfig { name = "Built", identifier = "com.built", backendApiKey = "k" };
            TestEngine.AddTextResource(AppConfigHolder.BuiltInResource, System.Text.Encoding.UTF8.GetBytes(XmlRecords.Write(builtIn)));
            holder = Holder("");
            Assert.AreEqual("com.built", AppConfigHolder.ActiveConfig().identifier);
            Assert.AreEqual("k", AppConfigHolder.ActiveConfig().backendApiKey);
            QortaEngine.Object.DestroyImmediateDefault(holder.gameObject);
            TestEngine.ClearResources();

            AppConfigHolder.Reset();
            using (LogRecord log = new LogRecord())
            {
                GameObject gameObject = Inactive("no active");
                AppConfigHolder none = gameObject.AddComponent<AppConfigHolder>();
                none.activeConfigName = "missing";
                gameObject.SetActive(true);
                Assert.IsNull(AppConfigHolder.ActiveConfig());
                Assert.IsTrue(log.Any("no configuration is named"));
                QortaEngine.Object.DestroyImmediateDefault(gameObject);
            }
        }

        [Test]
        public void StartUpOnLoopback()
        {
            AppConfig config = new AppConfig { name = "chain", identifier = "com.chain.game", version = "3.1",
                                               backendAppId = BackendPeer.AppId, backendApiKey = BackendPeer.ApiKey,
                                               mediationPublisherId = "pub", interstitialAppId = "app", interstitialAppSignature = "sig" };
            AppConfigHolder holder = Holder("chain", config);
            GameDataTests.BuiltIn(GameDataTests.Data(5), config.identifier);

            // The back end offers a newer game data for this version.
            BackendPeer.Client();
            ParseRestClient.Instance.SetCredentials(config.backendAppId, config.backendApiKey);
            GameData newer = GameDataTests.Data(9);
            newer.adSettings.networkWeights.Clear();
            newer.adSettings.networkWeights.Add(new AdNetworkWeight { network = AdNetworkType.InterstitialNetwork, weight = 1 });
            newer.adSettings.networkWeights.Add(new AdNetworkWeight { network = AdNetworkType.MediationNetwork, weight = 1 });
            ParseInstance record = ParseClassRef.Named(RemoteDataController.GameDataClass).CreateObject();
            record.Set(RemoteDataController.AppField, config.identifier);
            record.Set(RemoteDataController.VersionField, "3.1");
            record.Set(RemoteDataController.DebugField, false);
            record.Set(RemoteDataController.DataField, XmlRecords.Write(newer));
            record.Create();
            BackendPeer.Until(() => record.done);

            InterstitialKitClient.scripted = false;
            MediationClient.scripted = false;
            SaveDataController saves = TestEngine.AddScript<SaveDataController>("saves");
            RemoteDataController remote = TestEngine.AddScript<RemoteDataController>("remote data");
            AdController ads = TestEngine.AddScript<AdController>("ads");
            List<string> events = new List<string>();
            Action shown = () => events.Add("shown"), hidden = () => events.Add("hidden");
            AdController.OnInterstitialShown += shown;
            AdController.OnInterstitialHidden += hidden;
            try
            {
                saves.Load();
                saves.data.points = 42;
                saves.Save();

                using (LogRecord log = new LogRecord())
                {
                    remote.StartCheck();
                    BackendPeer.Until(() => ads.network != null);
                    Assert.AreEqual(9, GameDataHolder.Instance().GetData().version);
                    CollectionAssert.AreEqual(new[] { 1, 1 }, ads.weights);

                    ads.FetchInterstitialAfter(0f, true);
                    BackendPeer.Until(() => events.Count == 2);
                    Assert.AreEqual(new[] { "shown", "hidden" }, events.ToArray());
                    Assert.IsTrue(ads.IsIdle());
                    int rotations = log.Lines.FindAll(l => l.Contains("AdController: network ")).Count;
                    Assert.AreEqual(2, rotations, "one draw at start-up, one after the hide");
                    Assert.IsTrue(log.Any("stand-in"));
                }
            }
            finally
            {
                AdController.OnInterstitialShown -= shown;
                AdController.OnInterstitialHidden -= hidden;
                InterstitialKitClient.scripted = true;
                MediationClient.scripted = true;
                QortaEngine.Object.DestroyImmediateDefault(ads.gameObject);
                QortaEngine.Object.DestroyImmediateDefault(remote.gameObject);
                QortaEngine.Object.DestroyImmediateDefault(saves.gameObject);
            }

            // A restart: the record and the newer game data come back.
            GameDataHolder.Reset();
            Assert.AreEqual(9, GameDataHolder.Instance().GetData().version);
            SaveDataController again = TestEngine.AddScript<SaveDataController>("saves again");
            again.Load();
            Assert.AreEqual(42, again.data.points);
            QortaEngine.Object.DestroyImmediateDefault(again.gameObject);
            QortaEngine.Object.DestroyImmediateDefault(holder.gameObject);
        }
    }
}
