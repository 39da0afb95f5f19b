// The play field as a scene holds it, built in code over the game's own
// classes: the saved record and the director, the spawner with a pool of
// tappable creatures, the catcher with its catch controller and celebration,
// the bonus mode, the ad controller over the scripted mediation client, the
// audio controller with the scene's clip library, and the ad notice overlay.
// Each test builds it from the record it starts with; the clock is stepped.
using System;
using System.Collections.Generic;
using AnalyticsKit;
using InterstitialKit;
using MediationKit;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using UtilityKit;
using Object = QortaEngine.Object;

namespace GameScripts.Tests
{
    public class PlayFieldScene : CreatureScene
    {
        protected AppConfig config;
        protected GameObject field;
        protected GameDirector director;
        protected CreatureSpawnController spawner;
        protected CatchController catching;
        protected StageCelebration celebration;
        protected BonusModeController bonus;
        protected CreaturesResponseController catcher;
        protected readonly List<CreaturesResponseController> pooled = new List<CreaturesResponseController>();
        protected AdController ads;
        protected AudioController audio;
        protected ClipLibrary library;
        protected AdNoticeOverlay overlay;
        protected AudioClip tapClip, firstMusic, secondMusic;
        // What the director's events said, in order: "stage 2", "progress 0/20", "max".
        protected readonly List<string> heard = new List<string>();

        void OnStage(int stage) { heard.Add("stage " + stage); }
        void OnProgress(int points, int needed) { heard.Add("progress " + points + "/" + needed); }
        void OnMax() { heard.Add("max"); }

        [SetUp]
        public void MakeServices()
        {
            config = ScriptTestSetUp.Config();
            config.storeAppId = "555000111";
            GameDataHolder.Reset();
            TestEngine.ClearResources();
            UtilityKitBinding.Clear();
            ScriptTestSetUp.ScriptAdKits();
            AdController.Initialized = false;
            AnalyticsAgent.Clear();
            pooled.Clear();
            heard.Clear();
            GameDirector.StageChanged += OnStage;
            GameDirector.ProgressChanged += OnProgress;
            GameDirector.MaxStageReached += OnMax;
            Assert.IsTrue(DeviceTestCalls.UseOfflineAudio(true));
            tapClip = TestEngine.NewToneClip();
            firstMusic = TestEngine.NewToneClip();
            secondMusic = TestEngine.NewToneClip();
        }

        [TearDown]
        public void DropServices()
        {
            GameDirector.StageChanged -= OnStage;
            GameDirector.ProgressChanged -= OnProgress;
            GameDirector.MaxStageReached -= OnMax;
            if (AudioController.instance != null)
                Object.DestroyImmediateDefault(AudioController.instance.gameObject);
            AudioController.fadingIn.Clear();
            AudioController.fadingOut.Clear();
            AudioController.musicOn = AudioController.soundOn = true;
            foreach (AudioClip clip in new[] { tapClip, firstMusic, secondMusic })
                Object.DestroyImmediateDefault(clip);
            DeviceTestCalls.UseOfflineAudio(false);
            AdController.Initialized = false;
            TestEngine.SetReachabilityFlags(2);
            TestEngine.SetDebugBuild(false);
            UtilityKitBinding.Clear();
            TestEngine.ClearResources();
            GameDataHolder.Reset();
            AppConfigHolder.Reset();
            VariantSettingsTable.Reset();
            PlayerPrefs.DeleteAll();
        }

        // A record saved before the director loads it; by default one paused
        // just now, so that nothing arrives while away.
        protected static PlayerSaveData Record(int stage = 1, int points = 0, int bonusPoints = 0, double secondsAway = 0)
        {
            return new PlayerSaveData { stage = stage, points = points, bonusPoints = bonusPoints,
                                        lastPauseTime = DateTime.Now.AddSeconds(-secondsAway) };
        }

        protected static PlayerSaveData Stored()
        {
            return SaveHelper.LoadXml<PlayerSaveData>(SaveDataController.Instance.fileName);
        }

        // The field with `creatures` pooled, from the saved record (null: a
        // first start), the ad kind in the game data, and the spawner put in
        // the scene before or after the director; started when it returns.
        protected void Build(int creatures = 2, PlayerSaveData saved = null, int adKind = 0, bool spawnerFirst = true)
        {
            GameData data = new GameData { version = 1, adKind = adKind };
            data.adSettings.networkWeights.Add(new AdNetworkWeight { network = AdNetworkType.MediationNetwork, weight = 1 });
            GameDataTests.BuiltIn(data);
            if (saved != null)
                SaveDataController.SaveRecord(save.fileName, saved);

            GameObject sound = Keep(new GameObject("audio"));
            audio = sound.AddComponent<AudioController>();
            library = sound.AddComponent<ClipLibrary>();
            library.clips.Add(new NamedClip { name = CatchController.TapSound, clip = tapClip });
            library.firstMusic = firstMusic;
            library.secondMusic = secondMusic;

            ads = Keep(new GameObject("ads")).AddComponent<AdController>();
            ads.Initialize();

            GameObject notices = Keep(new GameObject("notices"));
            overlay = notices.AddComponent<AdNoticeOverlay>();
            overlay.loadingRoot = Child(notices, "loading");
            overlay.failedRoot = Child(notices, "failed");
            overlay.loadingRoot.SetActive(false);
            overlay.failedRoot.SetActive(false);

            catcher = StillCreature(1, Vector3.zero);
            for (int i = 0; i < creatures; ++i)
            {
                CreaturesResponseController creature = Creature(0, false, Vector3.zero, false);
                creature.gameObject.AddComponent<CreatureTapRelay>().creature = creature;
                pooled.Add(creature);
            }

            field = Keep(new GameObject("play field"));
            field.SetActive(false);
            if (spawnerFirst)
                AddSpawner();
            director = field.AddComponent<GameDirector>();
            if (!spawnerFirst)
                AddSpawner();
            celebration = field.AddComponent<StageCelebration>();
            catching = field.AddComponent<CatchController>();
            catching.catcher = catcher;
            catching.spawner = spawner;
            catching.celebration = celebration;
            bonus = field.AddComponent<BonusModeController>();
            field.SetActive(true);
            TestEngine.Frames(1);
        }

        void AddSpawner()
        {
            spawner = field.AddComponent<CreatureSpawnController>();
            spawner.wanderMin = BoxMin;
            spawner.wanderMax = BoxMax;
            spawner.pool = pooled.ConvertAll(c => c.gameObject);
        }

        protected GameObject Child(GameObject parent, string name)
        {
            GameObject child = Keep(new GameObject(name));
            child.transform.parent = parent.transform;
            return child;
        }

        // The kit's tap on the creature, where its relay sits.
        protected static void Tap(CreaturesResponseController creature) { creature.gameObject.SendMessageNameOnly(UICamera.ClickMessage); }

        // The one-shots the sound source plays.
        protected int SoundsPlaying { get { return TestEngine.OneShotVolumes(audio.soundSource).Length; } }
    }
}
