// The bonus gauge in a scene made in code: the bar gliding to points ÷ points
// needed with sparkles, glow and pulse, a tap that starts the mode and drains
// the bar, a tap that asks for a rewarded video, taps refused, the one-time
// unlock on the first cleared field, the ready tint, the debug build's relock
// and a second gauge.
using System;
using System.Runtime.CompilerServices;
using AnalyticsKit;
using MediationKit;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace QortaEngine.Tests
{
    static partial class TestEngine
    {
    }
}

namespace GameScripts.Tests
{
    [TestFixture]
    public class BonusGaugeTests
    {
        static readonly Color Ready = new Color(0f, 1f, 0f, 1f);
        static readonly Color Idle = new Color(0.5f, 0.5f, 0.5f, 1f);

        BonusScene scene;
        GameObject gaugeObject;
        BonusGaugeButton gauge;
        BarProbe bar;
        ParticleSystem[] sparkles;
        AdController ads;

        [SetUp]
        public void Start()
        {
            AdController.Initialized = false;
            AnalyticsAgent.Clear();
        }

        [TearDown]
        public void Stop()
        {
            if (gaugeObject != null)
                QortaEngine.Object.DestroyImmediateDefault(gaugeObject);
            if (ads != null)
                QortaEngine.Object.DestroyImmediateDefault(ads.gameObject);
            if (scene != null)
                scene.Dispose();
            gaugeObject = null;
            ads = null;
            scene = null;
            AdController.Initialized = false;
            TestEngine.SetReachabilityFlags(2);
        }

        T Child<T>(string name) where T : Component
        {
            GameObject child = new GameObject(name);
            child.transform.parent = gaugeObject.transform;
            return child.AddComponent<T>();
        }

        T Tween<T>(string name) where T : UITweenBase
        {
            T tween = Child<T>(name);
            tween.enabled = false;
            return tween;
        }

        // The play field with a gauge of bonus points needed 2 and a 4 s bonus,
        // the ad controller initialised unless told otherwise, after its start.
        BonusGaugeButton Gauge(int bonusPoints, bool unlocked, bool adsInitialized = true, bool sceneWiresFill = true)
        {
            Field(bonusPoints, unlocked);
            return MakeGauge(adsInitialized, sceneWiresFill);
        }

        void Field(int bonusPoints, bool unlocked)
        {
            scene = new BonusScene(bonusPoints);
            scene.director.bonusPointsNeeded = 2;
            scene.director.bonusDuration = 4;
            if (unlocked)
                PlayerPrefs.SetIntOrThrow(BonusGaugeButton.UnlockedKey, 1);
        }

        BonusGaugeButton MakeGauge(bool adsInitialized, bool sceneWiresFill = true)
        {
            gaugeObject = new GameObject("gauge");
            gaugeObject.SetActive(false);
            gauge = gaugeObject.AddComponent<BonusGaugeButton>();
            gauge.bar = bar = Child<BarProbe>("bar");
            gauge.tint = Child<UIWidget>("tint");
            gauge.pulseTween = Tween<UIScaleTween>("pulse");
            gauge.fillTween = Tween<UIPositionTween>("fill");
            if (sceneWiresFill)
                gauge.fillTween.SetFinishedHandler(new EventHandlerRef(gauge, "OnFillFinished"));
            gauge.glowTween = Tween<UIScaleTween>("glow");
            gauge.hint = new GameObject("hint");
            gauge.hint.transform.parent = gaugeObject.transform;
            gauge.hint.SetActive(false);
            gauge.bonusActiveMarker = new GameObject("marker");
            gauge.bonusActiveMarker.transform.parent = gaugeObject.transform;
            gauge.bonusActiveMarker.SetActive(false);
            sparkles = new[] { Child<ParticleSystem>("sparkles a"), Child<ParticleSystem>("sparkles b") };
            gauge.particles = sparkles;
            gauge.readyColor = Ready;
            gauge.idleColor = Idle;
            gaugeObject.SetActive(true);
            if (adsInitialized)
                StaticEvents.Raise(typeof(AdController), "OnInitialized");
            TestEngine.Frames(1);
            return gauge;
        }

        void Seconds(double seconds) { TestEngine.Frames((int)Math.Round(seconds / 0.02), 0.02); }

        // What runs besides the bar: sparkles' rate, glow, pulse.
        object[] Effects()
        {
            return new object[] { sparkles[0].emissionRate, sparkles[1].emissionRate, gauge.glowTween.enabled, gauge.pulseTween.enabled };
        }

        // Points charged, the fill, and whether the full gauge pulses.
        [TestCase(1, 0.5f, false)]
        [TestCase(2, 1f, true)]
        [TestCase(3, 1f, true)]
        public void TheBarGlidesToItsFill(int points, float fill, bool full)
        {
            Gauge(points, true);
            Assert.AreEqual(new object[] { 20f, 20f, true, false }, Effects(), "growing");
            Seconds(0.4);
            Assert.IsTrue(gauge.animating);
            Assert.That(bar.value, Is.GreaterThan(0f).And.LessThan(fill));
            Seconds(0.12);
            Assert.IsFalse(gauge.animating);
            Assert.AreEqual(new object[] { fill, fill }, new object[] { gauge.targetFill, bar.value });
            float rate = full ? 20f : 0f;
            Assert.AreEqual(new object[] { rate, rate, full, full }, Effects(), "at the end");
        }

        // Whether the scene wired the fill's end too: the gauge hears it once either way.
        [TestCase(true)]
        [TestCase(false)]
        public void TheGaugeHearsTheEndOfItsOwnFill(bool sceneWiresFill)
        {
            Gauge(2, true, true, sceneWiresFill);
            Assert.AreEqual(1, gauge.fillTween.finishedHandlers.Count);
            Seconds(0.6);
            Assert.AreEqual(new object[] { 20f, 20f, true, true }, Effects());
        }

        [Test]
        public void AFullGaugeStartsTheModeAndDrainsOverIt()
        {
            Gauge(2, true);
            using (Heard started = new Heard(h => BonusModeController.BonusStarted += h, h => BonusModeController.BonusStarted -= h))
            {
                gauge.OnTapped();
                Assert.AreEqual(0, started.count, "a tap while filling");
                Seconds(0.6);
                gauge.pulseTween.transform.localScale = new Vector3(2f, 2f, 2f);
                gauge.OnTapped();
                Assert.AreEqual(1, started.count);
                Assert.IsTrue(scene.bonus.isActive);
                Assert.IsTrue(gauge.bonusActiveMarker.activeSelf);
                Assert.IsTrue(AnalyticsAgent.events.Exists(e => e.name == BonusGaugeButton.StartedEvent));
                Assert.AreEqual(new object[] { false, Vector3.one, true },
                                new object[] { gauge.pulseTween.enabled, gauge.pulseTween.transform.localScale, gauge.glowTween.enabled });
                Seconds(2);
                Assert.That(bar.value, Is.GreaterThan(0.4f).And.LessThan(0.6f));
                gauge.OnTapped();
                Assert.AreEqual(1, started.count, "a tap while draining");
                Seconds(2.1);
                Assert.AreEqual(new object[] { 0f, false, false, false },
                                new object[] { bar.value, gauge.animating, scene.bonus.isActive, gauge.bonusActiveMarker.activeSelf });
            }
        }

        [Test]
        public void TheFirstClearedFieldUnlocksAndFillsTheGauge()
        {
            Gauge(0, false);
            Assert.AreEqual(Idle, gauge.tint.color);
            gauge.OnTapped();
            Assert.IsFalse(gauge.hint.activeSelf, "a locked tap does nothing");
            StaticEvents.Raise(typeof(CreatureSpawnController), "FieldEmptied");
            Assert.AreEqual(new object[] { true, 1, 2, Ready },
                            new object[] { gauge.hint.activeSelf, PlayerPrefs.GetIntDefault(BonusGaugeButton.UnlockedKey), scene.StoredBonusPoints, gauge.tint.color });
            Seconds(0.45);
            Assert.AreEqual(0f, bar.value, "the gauge refreshes half a second after the change");
            Seconds(0.7);
            Assert.AreEqual(1f, bar.value);
            BonusModeController.ResetCounter();
            StaticEvents.Raise(typeof(CreatureSpawnController), "FieldEmptied");
            Assert.AreEqual(0, scene.StoredBonusPoints, "later clears change nothing");
        }

        // Reachability (2 online, 0 offline) and the tint once a video was asked for.
        [TestCase(2, false)]
        [TestCase(0, true)]
        public void WithoutAVideoTheGaugeIsReadyAgainOnlyOffline(int reachability, bool ready)
        {
            Gauge(0, true);
            ads = TestEngine.AddScript<AdController>("ads");
            TestEngine.SetReachabilityFlags(reachability);
            gauge.hint.SetActive(true);
            gauge.OnTapped();
            Assert.IsFalse(gauge.hint.activeSelf);
            Assert.AreEqual(ready ? Ready : Idle, gauge.tint.color);
            Assert.IsTrue(AnalyticsAgent.events.Exists(e => e.name == BonusGaugeButton.VideoRequestedEvent));
        }

        [Test]
        public void AVideoIsFetchedAndItsBonusPointFillsTheGauge()
        {
            Gauge(0, true, false);
            GameDataHolder.Reset();
            TestEngine.ClearResources();
            GameDataTests.BuiltIn(GameDataTests.Data(1));
            MediationClient.scripted = true;
            MediationClient.Clear();
            ads = TestEngine.AddScript<AdController>("ads");
            gauge.OnTapped();
            Assert.IsFalse(AnalyticsAgent.events.Exists(e => e.name == BonusGaugeButton.VideoRequestedEvent), "taps wait for the ads");
            ads.Initialize();
            Assert.AreEqual(Ready, gauge.tint.color);
            gauge.OnTapped();
            Assert.IsTrue(ads.rewarded.fetchPending);
            Assert.AreEqual(Idle, gauge.tint.color, "while the video loads");
            // The director's answer to a completed video.
            BonusModeController.AddOne();
            Seconds(1.2);
            Assert.AreEqual(0.5f, bar.value);
            TestEngine.ClearResources();
            GameDataHolder.Reset();
        }

        // The ad controller outlives scenes: initialised before the gauge wakes, it is ready at once.
        [Test]
        public void AnAdControllerInitialisedBeforeTheGaugeLeavesItReady()
        {
            AdController.Initialized = true;
            Gauge(2, true, false);
            Seconds(0.6);
            gauge.OnTapped();
            Assert.IsTrue(scene.bonus.isActive);
        }

        // The ad controller's event and the tint it leaves.
        [TestCase("OnInterstitialFetchStarted", false)]
        [TestCase("OnRewardedFetchStarted", false)]
        [TestCase("OnVideoFetchStarted", false)]
        [TestCase("OnInterstitialShown", true)]
        [TestCase("OnInterstitialShowFailed", true)]
        [TestCase("OnInterstitialFetchFailed", true)]
        [TestCase("OnRewardedShown", true)]
        [TestCase("OnRewardedShowFailed", true)]
        [TestCase("OnRewardedFetchFailed", true)]
        [TestCase("OnVideoShown", true)]
        [TestCase("OnVideoShowFailed", true)]
        [TestCase("OnVideoFetchFailed", true)]
        public void AdEventsSetTheTint(string adEvent, bool ready)
        {
            Gauge(0, true);
            gauge.tint.color = Color.black;
            StaticEvents.Raise(typeof(AdController), adEvent);
            Assert.AreEqual(ready ? Ready : Idle, gauge.tint.color);
            PlayerPrefs.SetIntOrThrow(BonusGaugeButton.UnlockedKey, 0);
            StaticEvents.Raise(typeof(AdController), adEvent);
            Assert.AreEqual(Idle, gauge.tint.color, "locked");
        }

        // The configuration's debug flag, and the unlock flag after the gauge wakes in a debug build.
        [TestCase(true, 0)]
        [TestCase(false, 1)]
        public void ADebugBuildLocksTheFeatureAgain(bool debugOnly, int flag)
        {
            Field(0, true);
            TestEngine.SetDebugBuild(true);
            GameObject holderObject = new GameObject("configuration");
            holderObject.SetActive(false);
            AppConfigHolder holder = holderObject.AddComponent<AppConfigHolder>();
            holder.configs = new[] { new AppConfig { name = "debug", identifier = "com.test.game" } };
            holder.activeConfigName = "debug";
            holder.debugOnly = debugOnly;
            try
            {
                holderObject.SetActive(true);
                MakeGauge(true);
                Assert.AreEqual(flag, PlayerPrefs.GetIntDefault(BonusGaugeButton.UnlockedKey));
            }
            finally
            {
                QortaEngine.Object.DestroyImmediateDefault(holderObject);
                TestEngine.SetDebugBuild(false);
                ScriptTestSetUp.Config();
            }
        }

        [Test]
        public void ASecondGaugeTakesNoPart()
        {
            Gauge(0, true);
            GameObject other = new GameObject("second gauge");
            BonusGaugeButton second = other.AddComponent<BonusGaugeButton>();
            Assert.AreSame(gauge, BonusGaugeButton.Instance);
            Assert.AreEqual(0, StaticEvents.HandlersOf(typeof(AdController), "OnInitialized", second));
            TestEngine.Frames(1);
            Assert.IsTrue(other.GetComponent<BonusGaugeButton>() == null);
            Assert.AreSame(gauge, BonusGaugeButton.Instance);
            Assert.AreEqual(1, StaticEvents.HandlersOf(typeof(AdController), "OnInitialized", gauge));
            QortaEngine.Object.DestroyImmediateDefault(other);
        }
    }
}
