// The two ad network adapters over their scripted stand-ins: which client
// callback or display state raises which common event, and the requests the
// adapters forward.
using System;
using System.Collections.Generic;
using System.Reflection;
using InterstitialKit;
using MediationKit;
using NUnit.Framework;
using QortaEngine;

namespace GameScripts.Tests
{
    [TestFixture]
    public class AdAdapterTests
    {
        // Records "<event> <tag>" for every event of the adapter while it lives.
        public sealed class EventRecord : IDisposable
        {
            public readonly List<string> Raised = new List<string>();
            readonly AdNetworkAdapter m_Adapter;
            readonly List<KeyValuePair<EventInfo, Delegate>> m_Handlers = new List<KeyValuePair<EventInfo, Delegate>>();

            public EventRecord(AdNetworkAdapter adapter)
            {
                m_Adapter = adapter;
                foreach (EventInfo info in typeof(AdNetworkAdapter).GetEvents())
                {
                    string name = info.Name;
                    Action<string> handler = tag => Raised.Add(name + " " + tag);
                    info.AddEventHandler(adapter, handler);
                    m_Handlers.Add(new KeyValuePair<EventInfo, Delegate>(info, handler));
                }
            }

            public void Dispose()
            {
                foreach (KeyValuePair<EventInfo, Delegate> pair in m_Handlers)
                    pair.Key.RemoveEventHandler(m_Adapter, pair.Value);
            }
        }

        [SetUp]
        public void Script()
        {
            ScriptTestSetUp.Config();
            ScriptTestSetUp.ScriptAdKits();
        }

        [Test]
        public void SingletonsAreSetUpOnce()
        {
            Assert.AreSame(InterstitialNetworkAdapter.Instance(), InterstitialNetworkAdapter.Instance());
            Assert.AreSame(MediationNetworkAdapter.Instance(), MediationNetworkAdapter.Instance());
            Assert.AreEqual(1, InterstitialNetworkAdapter.classSetUps);
            Assert.AreEqual(1, MediationNetworkAdapter.classSetUps);
            Assert.AreEqual(1, MediationClient.starts);
            Assert.AreEqual(AdNetworkType.InterstitialNetwork, InterstitialNetworkAdapter.Instance().GetNetworkType());
            Assert.AreEqual(AdNetworkType.MediationNetwork, MediationNetworkAdapter.Instance().GetNetworkType());
            Assert.AreEqual(24, InterstitialKitClient.SubscribedCallbacks());
            Assert.IsFalse(InterstitialKitClient.autoCacheAds);
            Assert.IsTrue(InterstitialKitClient.loadingViewForMoreApps);
        }

        // Each of the interstitial client's 24 callbacks with the event it raises ("" none).
        [TestCase("didDisplayInterstitial", "InterstitialShown")]
        [TestCase("didDismissInterstitial", "InterstitialHidden")]
        [TestCase("didClickInterstitial", "InterstitialClicked")]
        [TestCase("didCacheInterstitial", "InterstitialAvailable")]
        [TestCase("didFailToLoadInterstitial", "InterstitialFetchFailed")]
        [TestCase("didCloseInterstitial", "")]
        [TestCase("didDisplayRewardedVideo", "RewardedShown")]
        [TestCase("didDismissRewardedVideo", "RewardedHidden")]
        [TestCase("didClickRewardedVideo", "RewardedClicked")]
        [TestCase("didCacheRewardedVideo", "RewardedAvailable")]
        [TestCase("didFailToLoadRewardedVideo", "RewardedFetchFailed")]
        [TestCase("didCompleteRewardedVideo", "RewardedCompleted")]
        [TestCase("didCloseRewardedVideo", "")]
        [TestCase("didDisplayMoreApps", "")]
        [TestCase("didDismissMoreApps", "")]
        [TestCase("didClickMoreApps", "")]
        [TestCase("didCacheMoreApps", "")]
        [TestCase("didCloseMoreApps", "")]
        [TestCase("didFailToLoadMoreApps", "")]
        [TestCase("willDisplayVideo", "")]
        [TestCase("didFailToRecordClick", "")]
        [TestCase("didFailToLoadInPlay", "")]
        [TestCase("didCompleteAppStoreSheetFlow", "")]
        [TestCase("didPauseClickForConfirmation", "")]
        public void InterstitialClientCallbacks(string callback, string raised)
        {
            using (EventRecord record = new EventRecord(InterstitialNetworkAdapter.Instance()))
            {
                InterstitialKitClient.Fire(callback, "Level End", 7);
                Assert.AreEqual(raised == "" ? new string[0] : new[] { raised + " Level End" }, record.Raised.ToArray());
            }
        }

        // The mediation client's display states per ad kind with the event each raises ("" none).
        [TestCase(MediationAdKind.Interstitial, MediationStates.Shown, "InterstitialShown")]
        [TestCase(MediationAdKind.Interstitial, MediationStates.Hidden, "InterstitialHidden")]
        [TestCase(MediationAdKind.Interstitial, MediationStates.Clicked, "InterstitialClicked")]
        [TestCase(MediationAdKind.Interstitial, MediationStates.ShowFailed, "InterstitialShowFailed")]
        [TestCase(MediationAdKind.Interstitial, MediationStates.Available, "InterstitialAvailable")]
        [TestCase(MediationAdKind.Interstitial, MediationStates.FetchFailed, "InterstitialFetchFailed")]
        [TestCase(MediationAdKind.Interstitial, MediationStates.AudioStarted, "InterstitialAudioStarted")]
        [TestCase(MediationAdKind.Interstitial, MediationStates.AudioFinished, "InterstitialAudioFinished")]
        [TestCase(MediationAdKind.Interstitial, MediationStates.IncentiveCompleted, "")]
        [TestCase(MediationAdKind.Interstitial, MediationStates.IncentiveNotCompleted, "")]
        [TestCase(MediationAdKind.Video, MediationStates.Shown, "VideoShown")]
        [TestCase(MediationAdKind.Video, MediationStates.Hidden, "VideoHidden")]
        [TestCase(MediationAdKind.Video, MediationStates.Clicked, "VideoClicked")]
        [TestCase(MediationAdKind.Video, MediationStates.ShowFailed, "VideoShowFailed")]
        [TestCase(MediationAdKind.Video, MediationStates.Available, "VideoAvailable")]
        [TestCase(MediationAdKind.Video, MediationStates.FetchFailed, "VideoFetchFailed")]
        [TestCase(MediationAdKind.Video, MediationStates.AudioStarted, "VideoAudioStarted")]
        [TestCase(MediationAdKind.Video, MediationStates.AudioFinished, "VideoAudioFinished")]
        [TestCase(MediationAdKind.Video, MediationStates.IncentiveCompleted, "")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.Shown, "RewardedShown")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.Hidden, "RewardedHidden")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.Clicked, "RewardedClicked")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.ShowFailed, "RewardedShowFailed")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.Available, "RewardedAvailable")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.FetchFailed, "RewardedFetchFailed")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.AudioStarted, "RewardedAudioStarted")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.AudioFinished, "RewardedAudioFinished")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.IncentiveCompleted, "RewardedCompleted")]
        [TestCase(MediationAdKind.Incentivized, MediationStates.IncentiveNotCompleted, "RewardedIncomplete")]
        [TestCase(MediationAdKind.Incentivized, "no-such-state", "")]
        public void MediationDisplayStates(MediationAdKind kind, string state, string raised)
        {
            using (EventRecord record = new EventRecord(MediationNetworkAdapter.Instance()))
            {
                MediationClient.Tell(kind, state, "tag-1");
                Assert.AreEqual(raised == "" ? new string[0] : new[] { raised + " tag-1" }, record.Raised.ToArray());
            }
        }

        [Test]
        public void InterstitialRequestsForward()
        {
            InterstitialNetworkAdapter adapter = InterstitialNetworkAdapter.Instance();
            // What the kit is told when it first starts (once a process,
            // whichever test starts it) is not this test's.
            InterstitialKitClient.calls.Clear();
            using (LogRecord log = new LogRecord())
            {
                adapter.FetchInterstitial("menu");
                InterstitialKitClient.AnswerCache(false, "menu", true);
                Assert.IsTrue(adapter.IsInterstitialAvailable("menu"));
                adapter.FetchInterstitial("menu");
                Assert.AreEqual(1, log.Count(LogType.Warning));
                Assert.IsFalse(adapter.IsVideoAvailable("menu"));
                Assert.IsFalse(adapter.IsVideoAvailable("menu"));
                Assert.AreEqual(2, log.Lines.FindAll(l => l.Contains("no videos")).Count);
            }
            adapter.ShowRewarded("reward");
            adapter.ShowMoreApps("more");
            Assert.AreEqual(new[] { "CacheInterstitial menu", "CacheInterstitial menu", "ShowRewardedVideo reward", "ShowMoreApps more" },
                            InterstitialKitClient.calls.ToArray());
        }

        [Test]
        public void MediationRequestsForwardAndListenersOutliveUnsubscribing()
        {
            MediationNetworkAdapter adapter = MediationNetworkAdapter.Instance();
            MediationClient.calls.Clear();
            adapter.FetchRewarded("r");
            adapter.ShowVideo("v");
            Assert.AreEqual(new[] { "FetchIncentivized r", "ShowVideo v" }, MediationClient.calls.ToArray());
            MediationClient.AnswerFetch(MediationAdKind.Incentivized, "r", true);
            Assert.IsTrue(adapter.IsRewardedAvailable("r"));
            adapter.UnsubscribeClientEvents();
            using (EventRecord record = new EventRecord(adapter))
            {
                MediationClient.Tell(MediationAdKind.Video, MediationStates.Shown, "v");
                Assert.AreEqual(new[] { "VideoShown v" }, record.Raised.ToArray());
            }
            adapter.SubscribeClientEvents();
        }
    }
}
