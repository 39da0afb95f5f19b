// The video ad zones over the scripted client: the zones and identifiers of
// the configuration, keys matched without case (also under a Turkish
// culture), availability and show requests by zone kind, and rewards.
using System.Globalization;
using System.Threading;
using NUnit.Framework;
using QortaEngine;
using VideoAdKit;

namespace GameScripts.Tests
{
    [TestFixture]
    public class VideoAdZonesTests
    {
        const string VideoZone = "video-zone-0123456789abc";
        const string RewardedZone = "reward-zone-0123456789ab";
        CultureInfo m_Culture;

        [SetUp]
        public void Configure()
        {
            m_Culture = Thread.CurrentThread.CurrentCulture;
            AppConfig config = ScriptTestSetUp.Config();
            config.videoAdAppId = "app-id-of-the-ad-network1";
            config.videoAdVideoZone = VideoZone;
            config.videoAdRewardedZone = RewardedZone;
            VideoAdClient.scripted = true;
            VideoAdClient.Clear();
        }

        [TearDown]
        public void Drop()
        {
            Thread.CurrentThread.CurrentCulture = m_Culture;
            QortaEngine.Object.DestroyImmediateDefault(VideoAdZones.Instance.gameObject);
            VideoAdClient.scripted = false;
            VideoAdClient.Clear();
        }

        [Test]
        public void StartUpConfiguresTheClientWithEveryZoneOnce()
        {
            VideoAdZones zones = VideoAdZones.Instance;
            Assert.AreSame(zones, VideoAdZones.Instance);
            CollectionAssert.AreEqual(new[] { VideoZone, VideoZone, RewardedZone }, VideoAdZones.GetZoneIds());
            CollectionAssert.AreEqual(new[] { "Configure 1.0 app-id-of-the-ad-network1 " + VideoZone + "," + VideoZone + "," + RewardedZone },
                                      VideoAdClient.calls);
            VideoAdZones.ClearZones();
            Assert.AreEqual(0, VideoAdZones.GetZoneIds().Length);
        }

        [TestCase("en-US")]
        [TestCase("tr-TR")]
        public void KeysDifferingInCaseAddressTheSameZone(string culture)
        {
            Thread.CurrentThread.CurrentCulture = new CultureInfo(culture);
            VideoAdZones zones = VideoAdZones.Instance;
            zones.AddZone("INTRO", "zone-i", (int)VideoAdZoneKind.Video);
            Assert.IsTrue(zones.HasZone("intro"));
            Assert.IsTrue(zones.HasZone("Intro"));
            Assert.AreEqual(RewardedZone, zones.GetZoneId(VideoAdZones.RewardedKey.ToUpperInvariant()));
            zones.AddZone("intro", "zone-other", (int)VideoAdZoneKind.Video);
            Assert.AreEqual("zone-i", zones.GetZoneId("INTRO"), "the first zone stays");
            zones.RemoveZone("iNTRO");
            Assert.IsFalse(zones.HasZone("intro"));
        }

        [Test]
        public void AShowAsksTheClientByTheZonesKindOnlyWhenAvailable()
        {
            VideoAdZones zones = VideoAdZones.Instance;
            VideoAdClient.calls.Clear();
            zones.Show(VideoAdZones.FirstVideoKey, false, true);
            CollectionAssert.AreEqual(new[] { "IsVideoAvailable " + VideoZone }, VideoAdClient.calls, "not available: no show");
            VideoAdClient.availableVideos.Add(VideoZone);
            VideoAdClient.availableRewarded.Add(RewardedZone);
            VideoAdClient.calls.Clear();
            zones.Show(VideoAdZones.SecondVideoKey, true, false);
            zones.Show(VideoAdZones.RewardedKey, true, true);
            zones.Show(VideoAdZones.RewardedKey, false, false);
            CollectionAssert.AreEqual(new[] { "IsVideoAvailable " + VideoZone, "ShowVideo " + VideoZone + " False",
                                              "IsRewardedAvailable " + RewardedZone, "OfferRewarded " + RewardedZone + " True",
                                              "IsRewardedAvailable " + RewardedZone, "ShowRewarded " + RewardedZone + " False" },
                                      VideoAdClient.calls);
        }

        [Test]
        public void AnUnregisteredKeyAsksNothingAndLogsAnEmptyZone()
        {
            VideoAdZones zones = VideoAdZones.Instance;
            VideoAdClient.calls.Clear();
            using (LogRecord log = new LogRecord())
            {
                zones.Show("nowhere", true, true);
                Assert.IsFalse(zones.IsAvailable("nowhere"));
                CollectionAssert.IsEmpty(VideoAdClient.calls);
                StringAssert.Contains("Show zone : the zone was not available", string.Join("\n", log.Lines.ToArray()));
            }
            Assert.AreEqual("", zones.GetZoneId("nowhere"));
        }

        [Test]
        public void SuccessfulRewardsAddUpAndAFailedOneGrantsNothing()
        {
            VideoAdZones zones = VideoAdZones.Instance;
            VideoAdClient.TellReward(true, "coins", 10);
            VideoAdClient.TellReward(false, "coins", 100);
            VideoAdClient.TellReward(true, "coins", 5);
            Assert.AreEqual(15, VideoAdZones.GetRewardTotal());
            Assert.AreEqual(15, zones.rewardTotal);
        }

        // A scene's own copy woken while the kept one lives steps aside.
        [Test]
        public void ASecondZonesObjectNeitherConfiguresNorCountsAgain()
        {
            VideoAdZones zones = VideoAdZones.Instance;
            GameObject second = new GameObject("Scene zones");
            second.AddComponent<VideoAdZones>();
            Assert.AreSame(zones, VideoAdZones.Instance);
            Assert.AreEqual(1, VideoAdClient.calls.FindAll(c => c.StartsWith("Configure ")).Count);
            VideoAdClient.TellReward(true, "coins", 10);
            Assert.AreEqual(10, VideoAdZones.GetRewardTotal());
            QortaEngine.Object.DestroyImmediateDefault(second);
        }
    }
}
