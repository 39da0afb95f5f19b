// The analytics and utility facades against their stand-ins, the promotion
// helpers (icon cache keys, launching) and the list shuffle.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using AnalyticsKit;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using UtilityKit;

namespace GameScripts.Tests
{
    [TestFixture]
    public class PluginFacadeTests
    {
        [SetUp]
        public void Clear()
        {
            AnalyticsAgent.Clear();
            UtilityKitBinding.Clear();
            ScriptTestSetUp.Config();
        }

        [Test]
        public void AnalyticsEventsForward()
        {
            AnalyticsController.StartSession("analytics-key");
            AnalyticsController.LogEvent("plain");
            AnalyticsController.LogEvent("timed", true);
            AnalyticsController.LogEvent("pair", "k", "v");
            AnalyticsController.EndTimedEvent("timed");
            Assert.AreEqual("analytics-key", AnalyticsAgent.sessionKey);
            Assert.AreEqual(new[] { "plain", "timed", "pair", "timed" }, AnalyticsAgent.events.ConvertAll(e => e.name).ToArray());
            Assert.AreEqual(new[] { false, true, false, false }, AnalyticsAgent.events.ConvertAll(e => e.timed).ToArray());
            Assert.AreEqual("v", AnalyticsAgent.events[2].parameters["k"]);
            Assert.IsTrue(AnalyticsAgent.events[3].ended);
            Assert.IsFalse(AnalyticsController.IsAdAvailable("space", 1));
        }

        [Test]
        public void AlertsAnswerWithTheButtonPressed()
        {
            List<string> pressed = new List<string>();
            Action<int, string> heard = (index, text) => pressed.Add(index + ":" + text);
            UtilityKitBinding.alertButtonPressed += heard;
            UtilityPlugin.ShowAlert("Title", "Message", new[] { "Later", "Rate" });
            UtilityKitBinding.PressAlertButton(1);
            UtilityKitBinding.PressAlertButton(0);    // no alert open any more
            UtilityKitBinding.alertButtonPressed -= heard;
            Assert.AreEqual(new[] { "1:Rate" }, pressed.ToArray());
            UtilityPlugin.SetBadgeCount(4);
            Assert.AreEqual(4, UtilityPlugin.GetBadgeCount());
            UtilityPlugin.AskForReview(3, 24.5f, "t", "m", "https://store.example/app");
            StringAssert.StartsWith("AskForReview 3 24.5 t", UtilityKitBinding.calls[UtilityKitBinding.calls.Count - 1]);
        }

        [Test]
        public void ImagesAndTheScreenshotRoutine()
        {
            string png = Path.Combine(Path.GetTempPath(), "facade-" + Guid.NewGuid().ToString("N") + ".png");
            byte[] header = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52,
                              0, 0, 3, 0, 0, 0, 4, 0 };
            File.WriteAllBytes(png, header);
            try
            {
                Assert.AreEqual(new Vector2(768, 1024), UtilityPlugin.GetImageSize(png));
                UtilityPlugin.SaveImageToPhotoAlbum(png);
                Assert.IsTrue(File.Exists(Path.Combine(UtilityKitBinding.albumFolder, Path.GetFileName(png))));
            }
            finally
            {
                File.Delete(png);
            }
            Assert.AreEqual(Vector2.zero, UtilityPlugin.GetImageSize(png));

            ScreenshotHost host = TestEngine.AddScript<ScreenshotHost>("screenshots");
            using (LogRecord log = new LogRecord())
            {
                host.RunCoroutine(host.Take("shot.png"));
                TestEngine.Frames(4);
                Assert.IsTrue(host.finished);
                Assert.AreEqual(1, log.Count(LogType.Warning));
            }
            QortaEngine.Object.DestroyImmediateDefault(host.gameObject);
        }

        [Test]
        public void LaunchingAndInstalledApplications()
        {
            UtilityKitBinding.openableSchemes.Add("otherapp");
            IconDownloader icons = IconDownloader.Instance();
            Assert.IsTrue(icons.CanOpen("otherapp"));
            Assert.IsFalse(icons.CanOpen("missing"));
            TestEngine.RecordOpenedUrls(true);
            try
            {
                Assert.IsFalse(icons.Launch("testgame"));
                Assert.AreEqual("", TestEngine.OpenedUrls());
                Assert.IsTrue(icons.Launch("otherapp"));
                StringAssert.Contains("otherapp://", TestEngine.OpenedUrls());
            }
            finally
            {
                TestEngine.RecordOpenedUrls(false);
            }
        }

        [Test]
        public void IconKeysAreHashedAddresses()
        {
            QVUnitData app = new QVUnitData { iconUrl = "https://cdn.example/icons/a.png?x=1&y=../../z", largeIconUrl = "https://cdn.example/icons/a@2x.png" };
            string small = IconDownloader.Instance().MakeIconKey(app, false);
            string large = IconDownloader.Instance().MakeIconKey(app, true);
            StringAssert.IsMatch("^QVIcon_[0-9a-f]{40}$", small);
            Assert.AreNotEqual(small, large);
            Assert.AreEqual(small, IconDownloader.Instance().MakeIconKey(new QVUnitData { iconUrl = app.iconUrl }, false));
        }

        [TestCase("https://cdn.example/a.png", true)]
        [TestCase("http://cdn.example/a.png", false)]
        [TestCase("http://127.0.0.1:8080/a.png", true)]
        [TestCase("file:///etc/passwd", false)]
        [TestCase("not a url", false)]
        public void IconAddresses(string url, bool allowed)
        {
            Assert.AreEqual(allowed, IconDownloader.IsAllowedIconUrl(url));
        }

        [TestCase(ScreenOrientation.Portrait, 768, 1024, false)]
        [TestCase(ScreenOrientation.Portrait, 1536, 2048, true)]
        [TestCase(ScreenOrientation.PortraitUpsideDown, 769, 700, true)]
        [TestCase(ScreenOrientation.LandscapeLeft, 1024, 768, false)]
        [TestCase(ScreenOrientation.LandscapeRight, 700, 769, true)]
        [TestCase(ScreenOrientation.Unknown, 2048, 768, false)]
        public void LargeScreens(ScreenOrientation orientation, int width, int height, bool large)
        {
            Assert.AreEqual(large, IconDownloader.IsLargeScreen(orientation, width, height));
        }

        // Whatever the orientation, a screen large or small both ways answers alike.
        [TestCase(2048, true)]
        [TestCase(768, false)]
        public void TheLargeScreenTestReadsTheScreen(int side, bool large)
        {
            int oldWidth, oldHeight;
            TestEngine.SetScreenSize(side, side, out oldWidth, out oldHeight);
            try
            {
                Assert.AreEqual(large, IconDownloader.IsLargeScreen());
            }
            finally
            {
                TestEngine.SetScreenSize(oldWidth, oldHeight, out oldWidth, out oldHeight);
            }
        }

        [Test]
        public void Shuffle()
        {
            List<int> none = new List<int>(), one = new List<int> { 7 };
            ListShuffle.Shuffle(none);
            ListShuffle.Shuffle(one);
            Assert.AreEqual(new[] { 7 }, one.ToArray());
            System.Random random = new System.Random(5);
            int swapped = 0;
            for (int i = 0; i < 2000; ++i)
            {
                List<int> two = new List<int> { 1, 2 };
                ListShuffle.Shuffle(two, random);
                swapped += two[0] == 2 ? 1 : 0;
            }
            Assert.That(swapped, Is.InRange(900, 1100));
            List<int> many = new List<int> { 1, 2, 3, 4, 5, 6 };
            ListShuffle.Shuffle(many);
            CollectionAssert.AreEquivalent(new[] { 1, 2, 3, 4, 5, 6 }, many);
        }
    }

    public class ScreenshotHost : MonoBehaviour
    {
        public bool finished;

        public IEnumerator Take(string fileName)
        {
            yield return RunCoroutine(UtilityPlugin.TakeScreenshotRoutine(this, fileName));
            finished = true;
        }
    }
}
