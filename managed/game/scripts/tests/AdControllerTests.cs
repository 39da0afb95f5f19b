// The ad controller over the scripted stand-ins: start-up from the game data's
// weights, the weighted draw, guards, tags, time-outs, a full interstitial
// cycle with rotation, and the watchdog.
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
    public class AdControllerTests
    {
        AdController controller;

        [SetUp]
        public void Start()
        {
            ScriptTestSetUp.UseTestSettings();
            ScriptTestSetUp.Config();
            PlayerPrefs.DeleteAll();
            GameDataHolder.Reset();
            TestEngine.ClearResources();
            ScriptTestSetUp.ScriptAdKits();
        }

        [TearDown]
        public void Stop()
        {
            if (controller != null)
                QortaEngine.Object.DestroyImmediateDefault(controller.gameObject);
            controller = null;
            TestEngine.SetReachabilityFlags(2);
        }

        AdController Controller(int[] weights, AdNetworkType[] networks = null, int interstitialInterval = -1)
        {
            GameData data = new GameData { version = 1 };
            data.adSettings.interstitialInterval = interstitialInterval;
            for (int i = 0; i < weights.Length; ++i)
            {
                AdNetworkType network = networks != null ? networks[i] : (AdNetworkType)i;
                data.adSettings.networkWeights.Add(new AdNetworkWeight { network = network, weight = weights[i] });
            }
            GameDataTests.BuiltIn(data);
            controller = TestEngine.AddScript<AdController>("ads");
            return controller;
        }

        [Test]
        public void InitializesTenSecondsAfterStartFromTheWeights()
        {
            Controller(new[] { 0, 5 }, null, 30);
            int initialized = 0;
            Action heard = () => ++initialized;
            AdController.OnInitialized += heard;
            // Game time: frames of a tenth of a second.
            TestEngine.Frames(95, 0.1);
            Assert.IsNull(controller.network);
            TestEngine.Frames(10, 0.1);
            AdController.OnInitialized -= heard;
            Assert.AreEqual(1, initialized);
            Assert.IsTrue(AdController.Initialized);
            Assert.AreEqual(AdNetworkType.MediationNetwork, controller.network.GetNetworkType());
            Assert.AreEqual(30f, controller.interstitial.fetchInterval);
            Assert.AreEqual(180f, controller.video.fetchInterval);
        }

        // Weights with the index drawn (-1: any but the zero-weighted first).
        [TestCase(new[] { 0, 0 }, 0)]
        [TestCase(new[] { 0, 5 }, 1)]
        [TestCase(new[] { 7 }, 0)]
        [TestCase(new int[0], 0)]
        [TestCase(new[] { 0, 3, 0 }, 1)]
        public void WeightedDraw(int[] weights, int expected)
        {
            for (int i = 0; i < 100; ++i)
                Assert.AreEqual(expected, AdController.PickWeightedIndex(new List<int>(weights)));
        }

        [Test]
        public void WeightsAreClampedAndAnEmptyListLeavesNoNetwork()
        {
            Controller(new[] { -4, 5000 }).Initialize();
            CollectionAssert.AreEqual(new[] { 0, 999 }, controller.weights);
            Assert.AreEqual(AdNetworkType.MediationNetwork, controller.network.GetNetworkType());
            Stop();
            Start();
            using (LogRecord log = new LogRecord())
            {
                Controller(new int[0]).Initialize();
                Assert.IsNull(controller.network);
                Assert.IsTrue(log.Any("no ad network"));
            }
            controller.FetchInterstitialAfter(0f, true);
            Assert.IsFalse(controller.interstitial.fetchPending);
        }

        [Test]
        public void AnInterstitialCycleShowsHidesAndRotates()
        {
            Controller(new[] { 1, 0 }, new[] { AdNetworkType.InterstitialNetwork, AdNetworkType.MediationNetwork }).Initialize();
            // What the kit is told when it first starts (once a process,
            // whichever test starts it) is not this cycle's.
            InterstitialKitClient.calls.Clear();
            List<string> events = new List<string>();
            Action shown = () => events.Add("shown"), hidden = () => events.Add("hidden"), available = () => events.Add("available");
            AdController.OnInterstitialShown += shown;
            AdController.OnInterstitialHidden += hidden;
            AdController.OnInterstitialAvailable += available;
            try
            {
                controller.FetchInterstitialAfter(0f, true);
                TestEngine.Frames(2);
                Assert.AreEqual(new[] { "CacheInterstitial " + AdController.InterstitialTag }, InterstitialKitClient.calls.ToArray());
                Assert.IsTrue(controller.interstitial.fetchPending);
                InterstitialKitClient.AnswerCache(false, AdController.InterstitialTag, true);
                Assert.IsTrue(controller.interstitial.showRequested);
                Assert.AreEqual("ShowInterstitial " + AdController.InterstitialTag, InterstitialKitClient.calls[1]);
                InterstitialKitClient.Fire("didDisplayInterstitial", AdController.InterstitialTag, 0);
                Assert.IsTrue(controller.IsShowingAny());
                Assert.IsFalse(controller.CanShow());
                // The weights now favour the other network: the hide rotates to it.
                controller.weights = new List<int> { 0, 1 };
                InterstitialKitClient.Fire("didDismissInterstitial", AdController.InterstitialTag, 0);
                Assert.AreEqual(new[] { "available", "shown", "hidden" }, events.ToArray());
                Assert.IsTrue(controller.IsIdle());
                Assert.AreEqual(AdNetworkType.MediationNetwork, controller.network.GetNetworkType());
            }
            finally
            {
                AdController.OnInterstitialShown -= shown;
                AdController.OnInterstitialHidden -= hidden;
                AdController.OnInterstitialAvailable -= available;
            }
        }

        [Test]
        public void GuardsAndForeignTags()
        {
            Controller(new[] { 1 }, new[] { AdNetworkType.MediationNetwork }).Initialize();
            controller.FetchVideoAfter(0f, false);
            TestEngine.Frames(1);
            Assert.IsTrue(controller.video.fetchPending);
            controller.FetchRewardedAfter(0f, true);
            Assert.IsFalse(controller.rewarded.fetchPending, "a pending video blocks fetches of every kind");
            controller.PreloadRewardedAfter(0f, true);
            Assert.IsTrue(controller.rewarded.fetchPending);
            Assert.IsFalse(controller.rewarded.showWhenReady);

            MediationClient.AnswerFetch(MediationAdKind.Video, "someone-else", true);
            Assert.IsTrue(controller.video.fetchPending);
            Assert.IsTrue(controller.video.showWhenReady);

            controller.SetNetwork(AdNetworkType.InterstitialNetwork);
            Assert.AreEqual(AdNetworkType.MediationNetwork, controller.network.GetNetworkType(), "busy: no change");
            MediationClient.Tell(MediationAdKind.Video, MediationStates.Shown, AdController.VideoTag);
            using (LogRecord log = new LogRecord())
            {
                controller.ShowRewarded(AdController.RewardedTag);
                Assert.IsFalse(controller.rewarded.showRequested);
                Assert.IsTrue(log.Any("cannot be shown"));
            }
            TestEngine.SetReachabilityFlags(0);
            Assert.IsFalse(controller.CanFetchInterstitial());
        }

        [Test]
        public void AFetchWithoutAnswerTimesOut()
        {
            Controller(new[] { 1 }, new[] { AdNetworkType.MediationNetwork }).Initialize();
            controller.FetchInterstitialAfter(5f, true);
            TestEngine.Frames(1, 0.0);
            TestEngine.Frames(64, 1.0);
            Assert.IsTrue(controller.interstitial.fetchPending);
            TestEngine.Frames(2, 1.0);
            Assert.IsFalse(controller.interstitial.fetchPending);
            Assert.IsTrue(controller.interstitial.showWhenReady);
            // A late answer still shows the ad.
            MediationClient.AnswerFetch(MediationAdKind.Interstitial, AdController.InterstitialTag, true);
            Assert.IsTrue(controller.interstitial.showRequested);
        }

        [Test]
        public void AutomaticFetchesAndThePreloadRetry()
        {
            Controller(new[] { 1 }, new[] { AdNetworkType.MediationNetwork }, 20).Initialize();
            controller.EnableInterstitialAutoFetch(3f, true);
            TestEngine.Frames(2, 1.0);
            Assert.IsFalse(controller.interstitial.fetchPending);
            TestEngine.Frames(2, 1.0);
            Assert.IsTrue(controller.interstitial.fetchPending);
            MediationClient.AnswerFetch(MediationAdKind.Interstitial, AdController.InterstitialTag, false);
            Assert.IsFalse(controller.interstitial.fetchPending);
            float next = controller.interstitial.nextFetchTime;
            Assert.AreEqual(Time.realtimeSinceStartup + 20f, next, 0.01f);

            controller.DisableInterstitialAutoFetch();
            int preloads = 0;
            Action heard = () => ++preloads;
            AdController.OnRewardedPreloadStarted += heard;
            controller.PreloadRewardedAfter(0f, true);
            TestEngine.Frames(62, 1.0);
            AdController.OnRewardedPreloadStarted -= heard;
            Assert.AreEqual(2, preloads);
            Assert.IsTrue(controller.rewarded.fetchPending);
        }

        [Test]
        public void TheWatchdogHidesAStuckInterstitial()
        {
            Controller(new[] { 1 }, new[] { AdNetworkType.MediationNetwork }).Initialize();
            MediationClient.Tell(MediationAdKind.Interstitial, MediationStates.Shown, AdController.InterstitialTag);
            Assert.IsTrue(controller.interstitial.onScreen);
            TestEngine.Frames(95, 0.1);
            Assert.IsTrue(controller.interstitial.onScreen);
            TestEngine.Frames(10, 0.1);
            Assert.IsFalse(controller.interstitial.onScreen);
            Assert.AreEqual(1, controller.watchdogCounter);
        }

        [Test]
        public void ASecondControllerRemovesItself()
        {
            Controller(new[] { 1 });
            Assert.Throws<ArgumentException>(() => TestEngine.AddScript<AdController>("second"));
            Assert.AreSame(controller, AdController.Instance());
        }
    }
}
