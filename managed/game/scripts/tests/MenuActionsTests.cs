// The menu actions over a scene built in code: the screenshot actions and
// their popup, what keeps an action from running, the web page and ads, and
// the screenshot taker made on first use.
using System.Collections.Generic;
using System.IO;
using AnalyticsKit;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using UtilityKit;
using Object = QortaEngine.Object;

namespace GameScripts.Tests
{
    [TestFixture]
    public class MenuActionsTests
    {
        const string WebPage = "https://example.com/game";
        MenuActionController menu;
        MessagePopup popup;
        GameObject scene;

        [SetUp]
        public void Build()
        {
            ScriptTestSetUp.UseTestSettings();
            ScriptTestSetUp.Config().webPageUrl = WebPage;
            UtilityKitBinding.Clear();
            TestTexts.Single(LanguageController.English, new Dictionary<string, string> {
                { "MenuScreenshotText", "text of MenuScreenshotText" }, { "MenuScreenshotAlt", "text of MenuScreenshotAlt" } });
            TestEngine.RecordOpenedUrls(true);
            TestEngine.OpenedUrls();

            scene = new GameObject("menu");
            scene.SetActive(false);
            menu = scene.AddComponent<MenuActionController>();
            popup = scene.AddComponent<MessagePopup>();
            popup.controller = menu;
            popup.root = new GameObject("popup");
            popup.root.transform.parent = scene.transform;
            popup.textLabel = popup.root.AddComponent<UITextWidget>();
            menu.messagePopup = popup;
            scene.SetActive(true);
            popup.SetVisible(false);
        }

        [TearDown]
        public void Destroy()
        {
            Object.DestroyImmediateDefault(scene);
            foreach (Object taker in Object.FindObjectsOfType(typeof(ScreenshotTaker)))
                Object.DestroyImmediateDefault(((ScreenshotTaker)taker).gameObject);
            TestTexts.Restore();
            TestEngine.RecordOpenedUrls(false);
            AppConfigHolder.Reset();
        }

        static bool Logged(string name) { return AnalyticsAgent.events.Exists(e => e.name == name); }

        static bool Captured() { return UtilityKitBinding.calls.Contains("TakeScreenshot " + MenuActionController.ScreenshotFileName); }

        void Run(int action)
        {
            menu.RunAction(action);
            TestEngine.Frames(5);
        }

        [TestCase(1, "text of MenuScreenshotText", true, 0)]
        [TestCase(2, "text of MenuScreenshotAlt", false, 1)]
        public void AScreenshotActionCapturesThenShowsThePopup(int action, string text, bool screenshotEvent, int last)
        {
            menu.lastScreenshotAction = -1;
            Run(action);
            Assert.IsTrue(Captured());
            Assert.AreEqual(screenshotEvent, Logged("Screenshot taken"));
            Assert.IsTrue(popup.IsShown());
            Assert.IsTrue(popup.root.activeSelf);
            Assert.AreEqual(text, popup.textLabel.sourceText);
            Assert.AreEqual(last, menu.lastScreenshotAction);
        }

        // The popup's buttons after a screenshot action: the event each confirm
        // logs (none for close); an unknown button leaves the popup up.
        [TestCase(1, 0, "Screenshot confirmed", false)]
        [TestCase(2, 0, "Screenshot alt confirmed", false)]
        [TestCase(2, 1, null, false)]
        [TestCase(1, 7, null, true)]
        public void ThePopupsButtons(int action, int button, string confirmEvent, bool staysShown)
        {
            Run(action);
            AnalyticsAgent.Clear();
            GameObject buttonObject = new GameObject("button");
            buttonObject.transform.parent = popup.root.transform;
            MessagePopupButton tapped = buttonObject.AddComponent<MessagePopupButton>();
            tapped.popup = popup;
            tapped.index = button;
            tapped.OnTapped();
            Assert.AreEqual(staysShown, popup.IsShown());
            Assert.AreEqual(staysShown, popup.root.activeSelf);
            if (confirmEvent == null)
                CollectionAssert.IsEmpty(AnalyticsAgent.events);
            else
                Assert.AreEqual(confirmEvent, AnalyticsAgent.events[0].name);
        }

        [TestCase("popup")]
        [TestCase("stage info")]
        [TestCase("story")]
        public void NothingRunsWhileSomethingIsInTheWay(string blocker)
        {
            StoryController stories = null;
            switch (blocker)
            {
            case "popup":
                popup.Show("shown");
                break;
            case "stage info":
                menu.stageInfo = scene.AddComponent<StageInfoController>();
                menu.stageInfo.isShown = true;
                break;
            case "story":
                stories = scene.AddComponent<StoryController>();
                stories.showing = true;
                break;
            }
            Assert.IsFalse(menu.CanAct());
            Run(1);
            Assert.IsFalse(Captured());
            CollectionAssert.IsEmpty(AnalyticsAgent.events);
            if (stories != null)
                Object.DestroyImmediateDefault(stories);
        }

        [Test]
        public void TheWebPageActionWithNoPageSetWarnsAndOpensNothing()
        {
            ScriptTestSetUp.Config().webPageUrl = "";
            using (LogRecord log = new LogRecord())
            {
                Run(3);
                Assert.IsTrue(log.Any(MenuActionController.NoPageWarning));
            }
            Assert.AreEqual("", TestEngine.OpenedUrls());
            Assert.IsFalse(Logged("Web page opened"));
        }

        [TestCase(false, true)]
        [TestCase(true, false)]
        public void TheWebPageOpensOnlyWhileNoAdIsOnScreen(bool adOnScreen, bool opens)
        {
            AdController ads = TestEngine.AddScript<AdController>("ads");
            try
            {
                ads.video.onScreen = adOnScreen;
                Run(3);
                Assert.AreEqual(opens, TestEngine.OpenedUrls().Contains(WebPage));
                Assert.AreEqual(opens, Logged("Web page opened"));
            }
            finally
            {
                Object.DestroyImmediateDefault(ads.gameObject);
            }
        }

        [Test]
        public void TheScreenshotTakerIsMadeOnceOnFirstUse()
        {
            CollectionAssert.IsEmpty(Object.FindObjectsOfType(typeof(ScreenshotTaker)));
            ScreenshotTaker first = ScreenshotTaker.Instance;
            Assert.IsNotNull(first);
            Assert.AreSame(first, ScreenshotTaker.Instance);
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(ScreenshotTaker)).Length);
        }

        // A capture is reported only once its file is there; an earlier
        // capture's file does not count for a later one that wrote nothing.
        [TestCase(false)]
        [TestCase(true)]
        public void ACaptureReportsTheFileItWroteOrThatItWroteNone(bool writes)
        {
            string path = Application.persistentDataPath + "/" + MenuActionController.ScreenshotFileName;
            File.WriteAllBytes(path, new byte[] { 9 });
            UtilityKitBinding.screenshotBytes = writes ? new byte[] { 1, 2, 3 } : null;
            try
            {
                using (LogRecord log = new LogRecord())
                {
                    Run(1);
                    Assert.AreEqual(writes, log.Any("ScreenshotTaker: captured " + path));
                    Assert.AreEqual(!writes, log.Any("the capture wrote no file " + MenuActionController.ScreenshotFileName));
                }
                Assert.AreEqual(writes, File.Exists(path));
            }
            finally
            {
                UtilityKitBinding.screenshotBytes = null;
                File.Delete(path);
            }
        }

        [TestCase(false)]
        [TestCase(true)]
        public void OnlyACapturedFileGoesToTheAlbum(bool captured)
        {
            string name = "album-test.png";
            string path = Application.persistentDataPath + "/" + name;
            if (captured)
                File.WriteAllBytes(path, new byte[] { 1, 2, 3 });
            try
            {
                using (LogRecord log = new LogRecord())
                {
                    ScreenshotTaker.Instance.SaveToAlbum(name);
                    Assert.AreEqual(!captured, log.Any("there is no captured file " + name));
                }
                Assert.AreEqual(captured, UtilityKitBinding.calls.Contains("SaveImageToPhotoAlbum " + path));
            }
            finally
            {
                File.Delete(path);
                File.Delete(Path.Combine(UtilityKitBinding.albumFolder, name));
            }
        }
    }
}
