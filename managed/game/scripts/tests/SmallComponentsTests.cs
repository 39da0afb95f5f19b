// The small game UI components: the ad notices with a real tween, the sound
// icon and the web page button, the spinner, the aspect scaler, the animation
// switcher and the looping animation through the kit slots, and the atlas
// swap tool.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using UtilityKit;
using Object = QortaEngine.Object;

namespace GameScripts.Tests
{
    [TestFixture]
    public class SmallComponentsTests
    {
        readonly List<GameObject> made = new List<GameObject>();

        [SetUp]
        public void Slots()
        {
            ScriptTestSetUp.UseTestSettings();
            UtilityKitBinding.Clear();
            Settle();
        }

        [TearDown]
        public void Destroy()
        {
            foreach (GameObject go in made)
                if (go != null)
                    Object.DestroyImmediateDefault(go);
            made.Clear();
        }

        GameObject Made(string name, bool active = true)
        {
            GameObject go = new GameObject(name);
            go.SetActive(active);
            made.Add(go);
            return go;
        }

        static void Wait(double seconds) { TestEngine.Frames((int)System.Math.Round(seconds / 0.1), 0.1); }

        // A fresh time manager's first frames add no time or a nominal step:
        // frames run until one is the 0.1 s the waits count in, whichever
        // test ran first.
        static void Settle()
        {
            for (int i = 0; i < 10 && Mathf.Abs(Time.deltaTime - 0.1f) > 1e-6f; ++i)
                TestEngine.Frames(1, 0.1);
        }

        // The loading notice fades in over half a second through a scale tween;
        // wired, the tween's end reaches the overlay by name.
        AdNoticeOverlay Overlay(bool wired)
        {
            GameObject go = Made("overlay", false);
            AdNoticeOverlay overlay = go.AddComponent<AdNoticeOverlay>();
            overlay.loadingRoot = Made("loading");
            overlay.failedRoot = Made("failed");
            overlay.failedRoot.SetActive(false);
            UIScaleTween tween = overlay.loadingRoot.AddComponent<UIScaleTween>();
            tween.from = Vector3.zero;
            tween.durationSeconds = 0.5f;
            tween.enabled = false;
            if (wired)
            {
                tween.finishTarget = go;
                tween.finishMessage = "OnLoadingTweenFinished";
            }
            overlay.loadingTween = tween;
            go.SetActive(true);
            overlay.SetLoadingVisible(false);
            return overlay;
        }

        [Test]
        public void WithoutTweenNoticesTheLoadingNoticeFadesOutAndStays()
        {
            AdNoticeOverlay overlay = Overlay(false);
            Assert.AreSame(overlay, AdNoticeOverlay.Instance);
            overlay.ShowLoading();
            Assert.IsTrue(overlay.loadingRoot.activeSelf);
            Wait(3.9);
            Assert.AreEqual(UITweenDirection.Forward, overlay.loadingTween.Direction());
            Wait(0.2);
            Assert.AreEqual(UITweenDirection.Backward, overlay.loadingTween.Direction());
            Wait(5);
            Assert.IsTrue(overlay.loadingRoot.activeSelf);
            overlay.OnLoadingTweenFinished();
            Assert.IsTrue(overlay.loadingRoot.activeSelf);
            overlay.OnLoadingTweenFinished();
            Assert.IsFalse(overlay.loadingRoot.activeSelf);
        }

        [Test]
        public void TheFadeOutsEndHidesTheNoticeAndTheNextShowingFadesInAgain()
        {
            AdNoticeOverlay overlay = Overlay(true);
            for (int showing = 0; showing < 2; ++showing)
            {
                overlay.ShowLoading();
                Assert.IsFalse(overlay.fadeStepSeen, "showing {0}: the fade-in runs", showing);
                Assert.Less(overlay.loadingTween.Progress, 1f);
                Wait(0.7);
                Assert.IsTrue(overlay.fadeStepSeen);
                Assert.AreEqual(Vector3.one, overlay.loadingRoot.transform.localScale);
                Wait(3.1);
                Assert.IsTrue(overlay.loadingRoot.activeSelf);
                Wait(0.4);
                Assert.IsTrue(overlay.loadingRoot.activeSelf, "fading out");
                Assert.AreEqual(UITweenDirection.Backward, overlay.loadingTween.Direction());
                Wait(0.5);
                Assert.IsFalse(overlay.loadingRoot.activeSelf, "showing {0}: hidden", showing);
            }
        }

        [Test]
        public void TheFailureNoticeStaysTwoSeconds()
        {
            AdNoticeOverlay overlay = Overlay(false);
            overlay.ShowFailed();
            Assert.IsTrue(overlay.failedRoot.activeSelf);
            Wait(1.9);
            Assert.IsTrue(overlay.failedRoot.activeSelf);
            Wait(0.2);
            Assert.IsFalse(overlay.failedRoot.activeSelf);
        }

        [Test]
        public void ASecondOverlayRemovesItsComponentOnly()
        {
            AdNoticeOverlay first = Overlay(false);
            GameObject other = Made("other");
            using (LogRecord log = new LogRecord())
            {
                other.AddComponent<AdNoticeOverlay>();
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            Assert.IsNull(other.GetComponent<AdNoticeOverlay>());
            Assert.IsTrue(other != null);
            Assert.AreSame(first, AdNoticeOverlay.Instance);
        }

        [TestCase(0, true, "on")]
        [TestCase(0, false, "off")]
        [TestCase(1, true, "web")]
        [TestCase(1, false, "web")]
        public void TheSoundIconFollowsTheSwitchOnTheSoundButtonOnly(int action, bool on, string sprite)
        {
            SettingsButton button = Made("button").AddComponent<SettingsButton>();
            button.icon = button.gameObject.AddComponent<UISpriteWidget>();
            button.icon.spriteName = "web";
            button.onSprite = "on";
            button.offSprite = "off";
            button.action = action;
            button.SetSoundIcon(on);
            Assert.AreEqual(sprite, button.icon.spriteName);
        }

        // With no page set, the tap says so rather than vanishing.
        [TestCase(1, "https://example.com/help", true, false)]
        [TestCase(7, "https://example.com/help", false, false)]
        [TestCase(1, "", false, true)]
        public void TheWebPageButtonOpensTheConfiguredPage(int action, string page, bool opens, bool warns)
        {
            AppConfigHolder.Reset();
            GameObject go = Made("settings", false);
            AppConfigHolder holder = go.AddComponent<AppConfigHolder>();
            holder.configs = new[] { new AppConfig { name = "test", identifier = "com.test.game" } };
            holder.activeConfigName = "test";
            holder.pageUrl = page;
            SettingsMenu menu = go.AddComponent<SettingsMenu>();
            go.SetActive(true);
            SettingsButton button = go.AddComponent<SettingsButton>();
            button.menu = menu;
            button.action = action;
            try
            {
                using (LogRecord log = new LogRecord())
                {
                    button.OnTapped();
                    Assert.AreEqual(warns, log.Any(SettingsMenu.NoPageWarning));
                }
                Assert.AreEqual(opens, UtilityKitBinding.calls.Contains("ShowWebPage https://example.com/help True"));
                Assert.AreEqual(opens, UtilityKitBinding.calls.Exists(c => c.StartsWith("ShowWebPage")));
            }
            finally
            {
                AppConfigHolder.Reset();
            }
        }

        // As in the built game: the holder stays behind in the start-up scene
        // and is destroyed when the play field loads; the page comes from the
        // configuration it made active.
        [TestCase("https://example.com/game", true)]
        [TestCase("", false)]
        public void TheWebPageButtonOpensTheActiveConfigurationsPageOnceTheHolderIsGone(string page, bool opens)
        {
            AppConfigHolder.Reset();
            GameObject startup = Made("startup", false);
            AppConfigHolder holder = startup.AddComponent<AppConfigHolder>();
            holder.configs = new[] { new AppConfig { name = "test", identifier = "com.test.game", webPageUrl = page } };
            holder.activeConfigName = "test";
            holder.pageUrl = page;
            startup.SetActive(true);
            Object.DestroyImmediateDefault(startup);
            GameObject field = Made("field");
            SettingsMenu menu = field.AddComponent<SettingsMenu>();
            SettingsButton button = field.AddComponent<SettingsButton>();
            button.menu = menu;
            button.action = 1;
            try
            {
                using (LogRecord log = new LogRecord())
                {
                    button.OnTapped();
                    Assert.AreEqual(!opens, log.Any(SettingsMenu.NoPageWarning));
                }
                Assert.AreEqual(opens, UtilityKitBinding.calls.Contains("ShowWebPage " + page + " True"));
            }
            finally
            {
                AppConfigHolder.Reset();
            }
        }

        [TestCase(false, 10f, 0f)]
        [TestCase(true, 10f, 10f)]
        [TestCase(true, 45f, 45f)]
        public void TheSpinnerTurnsAboutZOnlyWhenOn(bool spinning, float speed, float degrees)
        {
            Spinner spinner = Made("spinner").AddComponent<Spinner>();
            spinner.speed = speed;
            spinner.SetSpinning(spinning);
            Wait(1);
            Assert.AreEqual(degrees, spinner.transform.eulerAngles.z, 0.01f);
        }

        [Test]
        public void TheRenderQueueGoesToTheObjectsMaterial()
        {
            GameObject go = Made("drawn");
            MeshRenderer drawn = go.AddComponent<MeshRenderer>();
            drawn.material = new Material("Shader \"Test/Queue\" { SubShader { Pass { } } }");
            go.AddComponent<RenderQueueSetter>();
            TestEngine.Frames(1);
            Assert.AreEqual(5000, drawn.material.renderQueue);
        }

        [TestCase(768, 1024, 1, 0.5f)]
        [TestCase(768, 1024, 0, 1f)]
        [TestCase(1024, 768, 1, 0.8888889f)]
        [TestCase(0, 0, 1, 1f)]
        public void TheAspectScalerShrinksNarrowScreens(int width, int height, int portrait, float scale)
        {
            int oldWidth, oldHeight;
            TestEngine.SetScreenSize(width, height, out oldWidth, out oldHeight);
            try
            {
                AspectScaler scaler = Made("scaled").AddComponent<AspectScaler>();
                scaler.portrait = portrait;
                TestEngine.Frames(1);
                Assert.AreEqual(scale, scaler.transform.localScale.x, 1e-5f);
                Assert.AreEqual(scale, scaler.transform.localScale.z, 1e-5f);
            }
            finally
            {
                TestEngine.SetScreenSize(oldWidth, oldHeight, out width, out height);
            }
        }

        [TestCase(1, "creature_run_")]
        [TestCase(5, "")]
        [TestCase(-1, "")]
        public void TheSwitcherShowsTheFirstFrameAndRebuildsTheFlipbook(int kind, string name)
        {
            GameObject go = Made("creature");
            SpriteAnimationSwitcher switcher = go.AddComponent<SpriteAnimationSwitcher>();
            switcher.sprite = go.AddComponent<UISpriteWidget>();
            switcher.animation = go.AddComponent<UISpriteFlipbook>();
            switcher.animation.framePrefix = "before_";
            SpriteAnimationButton button = go.AddComponent<SpriteAnimationButton>();
            button.switcher = switcher;
            button.kind = kind;
            button.OnTapped();
            Assert.AreEqual(name + "0", switcher.sprite.spriteName);
            Assert.AreEqual(name, switcher.animation.framePrefix);
            Assert.IsTrue(switcher.animation.IsRunning);
        }

        [Test]
        public void TheLoopingAnimationStopsWhilePausedAndRestartsAfterResuming()
        {
            GameObject go = Made("loading");
            go.AddComponent<UISpriteWidget>();
            UISpriteFlipbook flipbook = go.AddComponent<UISpriteFlipbook>();
            flipbook.repeat = false;
            go.AddComponent<Spinner>();
            LoopingAnimation looping = go.AddComponent<LoopingAnimation>();
            looping.spinnerObject = go;
            TestEngine.Frames(1);
            Assert.AreSame(flipbook, looping.animation);
            Assert.IsTrue(flipbook.repeat);
            Assert.AreEqual(2, flipbook.frameRate);
            Assert.AreEqual("loading_animation", flipbook.framePrefix);

            looping.OnApplicationPause(true);
            Assert.IsFalse(flipbook.enabled);
            looping.OnApplicationPause(false);
            Assert.IsFalse(flipbook.enabled);
            Wait(0.2);
            Assert.IsTrue(flipbook.enabled);
            Assert.IsTrue(flipbook.IsRunning);

            looping.Remove();
            Assert.IsNull(go.GetComponent<Spinner>());
            Assert.IsNull(looping.spinnerObject);
        }

        [Test]
        public void TheAtlasSwapMovesTheWidgetsOfOneAtlasAndTheCountFollows()
        {
            UISpriteAtlas from = Made("from").AddComponent<UISpriteAtlas>();
            UISpriteAtlas to = Made("to").AddComponent<UISpriteAtlas>();
            UISpriteWidget[] widgets = new UISpriteWidget[3];
            for (int i = 0; i < widgets.Length; ++i)
            {
                widgets[i] = Made("widget " + i).AddComponent<UISpriteWidget>();
                widgets[i].atlas = i < 2 ? from : to;
                widgets[i].spriteName = "old";
            }
            AtlasSwapTool tool = Made("tool").AddComponent<AtlasSwapTool>();
            tool.swap = new AtlasSwap { fromAtlas = from, toAtlas = to, spriteName = "new" };
            using (LogRecord log = new LogRecord())
            {
                tool.ApplySwap();
                Assert.IsTrue(log.Any("2 widgets swapped, 1 others"));
            }
            foreach (UISpriteWidget widget in widgets)
                Assert.AreSame(to, widget.atlas);
            Assert.AreEqual("new", widgets[0].spriteName);
            Assert.AreEqual("old", widgets[2].spriteName);

            using (LogRecord log = new LogRecord())
            {
                tool.CountAtlases();
                Assert.IsTrue(log.Any("to : 3"));
            }
            Assert.AreEqual(3, tool.atlasUseCounts["to"]);
            tool.ClearSwap();
            Assert.IsNull(tool.swap.fromAtlas);
            Assert.IsNull(tool.swap.toAtlas);
        }
    }
}
