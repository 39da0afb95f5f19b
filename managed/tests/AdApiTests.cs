// The scripts' ad banner and interstitial over a stand-in of the shell's ads:
// positions in pixels against the shell's fractions, the layout the script
// set, the not-loaded interstitial, and the events at the player loop's step.
using System;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class AdApiTests
    {
        int m_Clicks, m_BannerLoads, m_InterstitialLoads;

        void CountClick() { ++m_Clicks; }
        void CountBannerLoad() { ++m_BannerLoads; }
        void CountInterstitialLoad() { ++m_InterstitialLoads; }

        [SetUp]
        public void UseAds()
        {
            SensorTestCalls.UseShellAds();
            m_Clicks = m_BannerLoads = m_InterstitialLoads = 0;
        }

        [TearDown]
        public void DropAds() { SensorTestCalls.DropShellAds(); }

        [Test]
        public void PositionsArePixelsOfTheScreenAsItIsNow()
        {
            int width, height;
            TestEngine.SetScreenSize(640, 1136, out width, out height);
            try
            {
                var banner = new ADBannerView(ADBannerView.Type.Banner, ADBannerView.Layout.Bottom);
                Assert.AreEqual(ADBannerView.Layout.Top, banner.layout, "the constructor's layout is not stored");
                banner.position = new Vector2(320, 0);
                Assert.AreEqual("1 1 0.5 0", SensorTestCalls.LastBannerRequest());
                Assert.AreEqual(new Vector2(160, 568), banner.position);
                Assert.AreEqual(new Vector2(640, 113.6f), banner.size);
                int w, h;
                TestEngine.SetScreenSize(1136, 640, out w, out h);
                Assert.AreEqual(new Vector2(284, 320), banner.position, "a rotation changes the pixels");
                banner.layout = ADBannerView.Layout.Manual;
                Assert.AreEqual(ADBannerView.Layout.Manual, banner.layout);
                StringAssert.StartsWith("1 -1 ", SensorTestCalls.LastBannerRequest());
                Assert.IsTrue(ADBannerView.IsAvailable(ADBannerView.Type.Banner));
                Assert.IsFalse(ADBannerView.IsAvailable(ADBannerView.Type.MediumRect));
            }
            finally
            {
                int w, h;
                TestEngine.SetScreenSize(width, height, out w, out h);
            }
        }

        [Test]
        public void AnInterstitialThatIsNotLoadedOnlyLogs()
        {
            Assert.IsFalse(ADInterstitialAd.IsAvailable());
            var ad = new ADInterstitialAd();
            NativeCalls.StartLogCapture();
            ad.Show();
            string log = NativeCalls.StopLogCapture();
            StringAssert.Contains("ADInterstitialAd is not loaded yet.", log);
            Assert.IsFalse(ad.loaded);
        }

        [Test]
        public void EventsReachTheirListenersAtTheNextStepAndNoListenerIsFine()
        {
            SensorTestCalls.RaiseAdEvents(true, true, true);
            TestEngine.Frames(1);
            ADBannerView.BannerClicked += CountClick;
            ADBannerView.BannerLoaded += CountBannerLoad;
            ADInterstitialAd.InterstitialLoaded += CountInterstitialLoad;
            try
            {
                SensorTestCalls.RaiseAdEvents(true, false, true);
                Assert.AreEqual(0, m_Clicks, "not before the step");
                TestEngine.Frames(1);
                Assert.AreEqual(new[] { 1, 0, 1 }, new[] { m_Clicks, m_BannerLoads, m_InterstitialLoads });
                SensorTestCalls.RaiseAdEvents(false, true, false);
                TestEngine.Frames(1);
                Assert.AreEqual(new[] { 1, 1, 1 }, new[] { m_Clicks, m_BannerLoads, m_InterstitialLoads });
            }
            finally
            {
                ADBannerView.BannerClicked -= CountClick;
                ADBannerView.BannerLoaded -= CountBannerLoad;
                ADInterstitialAd.InterstitialLoaded -= CountInterstitialLoad;
            }
        }
    }
}
