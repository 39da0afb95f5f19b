// The game director in scenes built in code: stage progress and its events,
// the saved record, the catch-up count and time-away report, the ad timers it
// starts and pushes back through the ad controller over the scripted stand-ins,
// muting for ads, the rating prompt with its deferral and alert buttons, the
// bonus settings and the debug thresholds.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using AnalyticsKit;
using InterstitialKit;
using MediationKit;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using UtilityKit;
using Object = QortaEngine.Object;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
        // Whether the build counts as a development build (Debug.isDebugBuild).
    }
}

namespace GameScripts.Tests
{
    [TestFixture]
    public class GameDirectorTests
    {
        const string StoreAppId = "555000111";
        GameDirector director;
        AdController ads;
        AppConfig config;
        readonly List<GameObject> made = new List<GameObject>();
        readonly List<string> heard = new List<string>();

        void OnStage(int stage) { heard.Add("stage " + stage); }
        void OnProgress(int points, int needed) { heard.Add("progress " + points + "/" + needed); }
        void OnMax() { heard.Add("max"); }

        [SetUp]
        public void Clean()
        {
            ScriptTestSetUp.UseTestSettings();
            config = ScriptTestSetUp.Config();
            config.storeAppId = StoreAppId;
            config.analyticsKey = "analytics-key";
            PlayerPrefs.DeleteAll();
            GameDataHolder.Reset();
            TestEngine.ClearResources();
            UtilityKitBinding.Clear();
            ScriptTestSetUp.ScriptAdKits();
            heard.Clear();
            GameDirector.StageChanged += OnStage;
            GameDirector.ProgressChanged += OnProgress;
            GameDirector.MaxStageReached += OnMax;
        }

        [TearDown]
        public void Clear()
        {
            GameDirector.StageChanged -= OnStage;
            GameDirector.ProgressChanged -= OnProgress;
            GameDirector.MaxStageReached -= OnMax;
            for (int i = made.Count - 1; i >= 0; --i)
                if (made[i] != null)
                    Object.DestroyImmediateDefault(made[i]);
            made.Clear();
            if (AudioController.instance != null)
                Object.DestroyImmediateDefault(AudioController.instance.gameObject);
            director = null;
            ads = null;
            TestEngine.SetDebugBuild(false);
            TestEngine.SetReachabilityFlags(2);
            TestEngine.RecordOpenedUrls(false);
            Application.CancelQuit();
            TestEngine.ClearResources();
            AppConfigHolder.Reset();
        }

        T Add<T>(string name) where T : MonoBehaviour
        {
            T script = TestEngine.AddScript<T>(name);
            made.Add(script.gameObject);
            return script;
        }

        // The play scene: game data of the ad kind, the save controller and the
        // director (awake, not started), with a running ad controller and a story
        // controller when asked.
        GameDirector Scene(int adKind = 0, bool withAds = false, bool story = false, List<GameSetting> settings = null)
        {
            GameData data = new GameData { version = 1, adKind = adKind };
            data.adSettings.networkWeights.Add(new AdNetworkWeight { network = AdNetworkType.MediationNetwork, weight = 1 });
            data.settings = settings;
            GameDataTests.BuiltIn(data);
            if (story)
                Add<StoryController>("story");
            if (withAds)
            {
                ads = Add<AdController>("ads");
                ads.Initialize();
            }
            Add<SaveDataController>("saves");
            director = Add<GameDirector>("director");
            return director;
        }

        static PlayerSaveData Data { get { return SaveDataController.Instance.data; } }

        static PlayerSaveData Saved()
        {
            return SaveHelper.LoadXml<PlayerSaveData>(SaveDataController.Instance.fileName);
        }

        [Test]
        public void TenPopsRaiseTheStageAndThenTheProgress()
        {
            Scene().AddPoints();
            Assert.AreEqual(new[] { "progress 1/10" }, heard.ToArray());
            heard.Clear();
            for (int i = 1; i < 10; ++i)
                director.AddPoints();
            Assert.AreEqual(new[] { "progress 8/10", "progress 9/10", "stage 2", "progress 0/20" },
                heard.GetRange(heard.Count - 4, 4).ToArray());
            Assert.AreEqual(new[] { 2, 0 }, new[] { director.GetStage(), director.GetPoints() });
            Assert.AreEqual(new[] { 2, 0 }, new[] { Saved().stage, Saved().points });
            AnalyticsEvent stageUp = AnalyticsAgent.events.Find(e => e.name == GameDirector.StageEvent);
            Assert.AreEqual("2", stageUp.parameters[GameDirector.StageParameter]);
        }

        [TestCase(29)]
        [TestCase(30)]
        public void APopInAFullLastStageKeepsThePointsFull(int points)
        {
            Scene();
            Data.stage = 3;
            Data.points = points;
            director.AddPoints();
            Assert.AreEqual(new[] { "max", "progress 30/30" }, heard.ToArray());
            Assert.AreEqual(new[] { 3, 30 }, new[] { Saved().stage, Saved().points });
        }

        [TestCase(7, 50, 3, 30)]
        [TestCase(0, 4, 1, 4)]
        [TestCase(-2, 40, 1, 10)]
        public void ASavedStageOutsideTheThresholdsIsBroughtWithinThem(int stage, int points, int keptStage, int keptPoints)
        {
            SaveDataController.SaveRecord("playerdata.txt", new PlayerSaveData { stage = stage, points = points });
            using (LogRecord log = new LogRecord())
            {
                Scene();
                Assert.IsTrue(log.Any("outside stages 1 to 3"));
            }
            Assert.AreEqual(new[] { keptStage, keptPoints }, new[] { director.GetStage(), director.GetPoints() });
            director.AddPoints();
        }

        // A saved stage within the thresholds with points outside 0 to its
        // threshold; the points kept, and the stage and points after one pop.
        [TestCase(2, -7, 0, 2, 1)]
        [TestCase(2, int.MinValue, 0, 2, 1)]
        [TestCase(1, 99, 10, 2, 0)]
        [TestCase(1, int.MaxValue, 10, 2, 0)]
        public void SavedPointsOutsideTheStageAreBroughtWithinIt(int stage, int points, int keptPoints, int stageAfter, int pointsAfter)
        {
            SaveDataController.SaveRecord("playerdata.txt", new PlayerSaveData { stage = stage, points = points });
            Scene();
            Assert.AreEqual(new[] { stage, keptPoints }, new[] { director.GetStage(), director.GetPoints() });
            director.AddPoints();
            Assert.AreEqual(new[] { stageAfter, pointsAfter }, new[] { Saved().stage, Saved().points });
        }

        [Test]
        public void ResettingProgressStartsStageOneWithoutSaving()
        {
            Scene();
            Data.stage = 2;
            Data.points = 5;
            SaveDataController.Instance.Save();
            director.ResetProgress();
            Assert.AreEqual(new[] { "stage 1" }, heard.ToArray());
            Assert.AreEqual(new[] { 1, 0 }, new[] { director.GetStage(), director.GetPoints() });
            Assert.AreEqual(2, Saved().stage);
        }

        [Test]
        public void ASecondDirectorRemovesItself()
        {
            Scene();
            Assert.Throws<ArgumentException>(() => TestEngine.AddScript<GameDirector>("second"));
            Assert.AreSame(director, GameDirector.Instance);
        }

        // Seconds away and the spawn interval; the creatures spawned.
        [TestCase(100f, 15f, 6)]
        [TestCase(36000f, 15f, 10)]
        [TestCase(150f, 15f, 10)]
        [TestCase(14.9f, 15f, 0)]
        [TestCase(-500f, 15f, 0)]
        [TestCase(30f, 0f, 10)]
        [TestCase(0f, 0f, 0)]
        public void CreaturesEarnedWhileAway(float seconds, float interval, int count)
        {
            Assert.AreEqual(count, GameDirector.OfflineSpawnCount(seconds, interval));
        }

        [TestCase(-30f, "under 2.5 min")]
        [TestCase(149.9f, "under 2.5 min")]
        [TestCase(150f, "2.5 to 5 min")]
        [TestCase(599f, "5 to 10 min")]
        [TestCase(1200f, "20 to 30 min")]
        [TestCase(2699f, "30 to 45 min")]
        [TestCase(3600f, "45 to 60 min")]
        [TestCase(3600.5f, "over 60 min")]
        public void TimeAwayBuckets(float seconds, string bucket)
        {
            Assert.AreEqual(bucket, GameDirector.TimeAwayBucket(seconds));
        }

        // The report measures from the pause, not from a start time nothing sets.
        [Test]
        public void PauseStampsTheTimeAndResumeReportsTheTimeSinceIt()
        {
            Scene();
            Data.lastPauseTime = DateTime.Now.AddSeconds(-400);
            director.gameObject.SendMessageWithValue("OnApplicationPause", false);
            AnalyticsEvent report = AnalyticsAgent.events.Find(e => e.name == GameDirector.TimeAwayEvent);
            Assert.AreEqual("5 to 10 min", report.parameters[GameDirector.TimeAwayParameter]);

            director.gameObject.SendMessageWithValue("OnApplicationPause", true);
            Assert.That((DateTime.Now - Saved().lastPauseTime).TotalSeconds, Is.InRange(0.0, 5.0));
        }

        // The ad kind and the push-back in seconds of each kind's timer (interstitial, video, rewarded).
        [TestCase(0, new[] { 10f, 0f, 0f })]
        [TestCase(1, new[] { 0f, 20f, 0f })]
        [TestCase(2, new[] { 0f, 0f, 0f })]
        [TestCase(3, new[] { 0f, 0f, 0f })]
        public void AClosedRewardedAdPushesBackTheConfiguredKind(int adKind, float[] pushedBy)
        {
            Scene(adKind, true);
            AdKindState[] kinds = { ads.interstitial, ads.video, ads.rewarded };
            float[] before = Array.ConvertAll(kinds, k => k.nextFetchTime);
            MediationClient.Tell(MediationAdKind.Incentivized, MediationStates.Hidden, AdController.RewardedTag);
            float now = Time.realtimeSinceStartup;
            for (int i = 0; i < kinds.Length; ++i)
                Assert.AreEqual(pushedBy[i] > 0 ? now + pushedBy[i] : before[i], kinds[i].nextFetchTime, 0.01f, "kind " + i);
        }

        [TestCase(MediationAdKind.Interstitial, AdController.InterstitialTag)]
        [TestCase(MediationAdKind.Video, AdController.VideoTag)]
        [TestCase(MediationAdKind.Incentivized, AdController.RewardedTag)]
        public void AnAdWithSoundMutesTheGameUntilItsSoundEnds(MediationAdKind kind, string tag)
        {
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            try
            {
                GameObject holder = new GameObject("audio");
                made.Add(holder);
                AudioController audio = holder.AddComponent<AudioController>();
                Scene(0, true);
                MediationClient.Tell(kind, MediationStates.AudioStarted, tag);
                Assert.AreEqual(new[] { 0f, 0f }, new[] { audio.musicSource.volume, audio.soundSource.volume });
                MediationClient.Tell(kind, MediationStates.AudioFinished, tag);
                Assert.AreEqual(new[] { 0.5f, 1f }, new[] { audio.musicSource.volume, audio.soundSource.volume });
            }
            finally
            {
                if (AudioController.instance != null)
                    Object.DestroyImmediateDefault(AudioController.instance.gameObject);
                DeviceTestCalls.UseOfflineAudio(false);
            }
        }

        // The story in the scene, its seen flag, the debug-only set; the first ad's delay.
        [TestCase(false, 0, false, 0f)]
        [TestCase(true, 1, false, 0f)]
        [TestCase(true, 0, false, 180f)]
        [TestCase(true, 0, true, 15f)]
        public void TheFirstAdWaitsForAnUnseenIntroduction(bool story, int seen, bool debugOnly, float delay)
        {
            PlayerPrefs.SetIntOrThrow(StoryController.SeenKeyPrefix + 1, seen);
            if (debugOnly)
                ConfigHolder().debugOnly = true;
            Scene(0, true, story);
            TestEngine.Frames(1);
            Assert.IsTrue(ads.interstitial.autoFetch);
            Assert.AreEqual(delay, Math.Max(0f, ads.interstitial.nextFetchTime - Time.realtimeSinceStartup), 0.1f);
        }

        AppConfigHolder ConfigHolder()
        {
            GameObject holder = new GameObject("configuration");
            made.Add(holder);
            holder.SetActive(false);
            AppConfigHolder configs = holder.AddComponent<AppConfigHolder>();
            configs.activeConfigName = config.name;
            configs.configs = new[] { config };
            holder.SetActive(true);
            return configs;
        }

        [TestCase(false, false, new[] { 0, 10, 20, 30 })]
        [TestCase(true, false, new[] { 0, 10, 20, 30 })]
        [TestCase(false, true, new[] { 0, 10, 20, 30 })]
        [TestCase(true, true, new[] { 5, 5, 5, 5 })]
        public void DebugThresholdsOnlyInADebugBuildOfADebugSet(bool debugOnly, bool debugBuild, int[] thresholds)
        {
            ConfigHolder().debugOnly = debugOnly;
            TestEngine.SetDebugBuild(debugBuild);
            Assert.AreEqual(thresholds, Scene().stageThresholds);
        }

        // Setting values (null: absent); the bonus duration and points needed after start.
        [TestCase(null, null, 20, 2)]
        [TestCase("7", "3", 7, 3)]
        [TestCase("9", null, 9, 2)]
        [TestCase("0", "many", 20, 2)]
        public void MissingOrUnusableBonusSettingsKeepTheScenesValues(string duration, string points, int bonusDuration, int pointsNeeded)
        {
            List<GameSetting> settings = new List<GameSetting>();
            if (duration != null)
                settings.Add(new GameSetting { name = GameDirector.BonusDurationSetting, value = duration });
            if (points != null)
                settings.Add(new GameSetting { name = GameDirector.BonusPointsNeededSetting, value = points });
            Scene(0, false, false, settings);
            TestEngine.Frames(1);
            Assert.AreEqual(new[] { bonusDuration, pointsNeeded }, new[] { director.bonusDuration, director.bonusPointsNeeded });
        }

        string[] OpenAlert() { return UtilityKitBinding.alertButtons; }

        static readonly string[] RateButtons = { GameDirector.RateButtonKey, GameDirector.LaterButtonKey };

        // A prompt asked for while ads cannot be fetched waits: for the bonus mode's end, or the next closed ad.
        [TestCase(true)]
        [TestCase(false)]
        public void ARatingPromptThatCannotShowWaits(bool untilTheBonusEnds)
        {
            Scene(0, true);
            director.OnBonusStarted();
            Assert.IsFalse(ads.interstitial.autoFetch);
            TestEngine.SetReachabilityFlags(0);
            director.ShowRatingPrompt();
            Assert.IsNull(OpenAlert());
            Assert.IsTrue(director.ratingPromptPending);
            TestEngine.SetReachabilityFlags(2);
            if (untilTheBonusEnds)
            {
                director.OnBonusEnded();
                Assert.IsTrue(ads.interstitial.autoFetch, "the bonus's end starts the ads again");
                Assert.IsFalse(director.adsStoppedForBonus);
            }
            else
            {
                MediationClient.Tell(MediationAdKind.Interstitial, MediationStates.Hidden, AdController.InterstitialTag);
            }
            Assert.AreEqual(RateButtons, OpenAlert());
            Assert.IsFalse(director.ratingPromptPending);
        }

        [Test]
        public void ARatedVersionIsNotAskedAgain()
        {
            Scene(0, true);
            Data.ratedVersions.Add(config.version);
            director.ShowRatingPrompt();
            Assert.IsNull(OpenAlert());
            Assert.IsFalse(director.ratingPromptPending);
        }

        // From stage 3 on, a released creature asks for the prompt 2.5 s later.
        [TestCase(2, false)]
        [TestCase(3, true)]
        public void AReleaseAsksForTheRatingPromptLater(int stage, bool asked)
        {
            // No timed ads: no fetch of their own holds the prompt back.
            Scene(3, true);
            Data.stage = stage;
            director.OnCreatureReleased();
            TestEngine.Frames(24, 0.1);
            Assert.IsNull(OpenAlert());
            TestEngine.Frames(2, 0.1);
            Assert.AreEqual(asked ? RateButtons : null, OpenAlert());
        }

        // The pressed label; the analytics event, whether the review page opens and the version counts as rated, a quit.
        [TestCase(GameDirector.RateButtonKey, GameDirector.RateEvent, true, false)]
        [TestCase(GameDirector.LaterButtonKey, GameDirector.LaterEvent, false, false)]
        [TestCase(GameDirector.QuitButtonKey, null, false, true)]
        [TestCase("Something else", null, false, false)]
        public void AlertButtons(string label, string analyticsEvent, bool rated, bool quits)
        {
            Scene();
            AnalyticsAgent.Clear();
            TestEngine.RecordOpenedUrls(true);
            using (LogRecord log = new LogRecord())
            {
                UtilityPlugin.ShowAlert("title", "message", new[] { label });
                UtilityKitBinding.PressAlertButton(0);
                Assert.AreEqual(quits, log.Any("the player quits"));
            }
            Assert.AreEqual(analyticsEvent != null ? new[] { analyticsEvent } : new string[0],
                AnalyticsAgent.events.ConvertAll(e => e.name).ToArray());
            Assert.AreEqual(rated ? GameDirector.StoreReviewPrefix + StoreAppId + "\n" : "", TestEngine.OpenedUrls());
            Assert.AreEqual(rated, Saved().ratedVersions.Contains(config.version));
        }

        [Test]
        public void TheWelcomeShowsOnce()
        {
            Scene();
            director.ShowWelcomeOnce();
            director.ShowWelcomeOnce();
            Assert.AreEqual(new[] { "ShowAlert " + GameDirector.WelcomeTitleKey + " | " + GameDirector.WelcomeMessageKey + " | OK" },
                UtilityKitBinding.calls.ToArray());
        }
    }
}
