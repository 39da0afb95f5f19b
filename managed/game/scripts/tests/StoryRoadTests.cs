// The story viewer meeting the play field: the welcome alert after the first
// story read to its end, the final story at the last stage's full points, and
// the cross-promotion panel held closed while a story shows, with the first
// ad waiting for the introduction, and its catalogue holding ads and taps.
using System;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using UtilityKit;

namespace GameScripts.Tests
{
    [TestFixture]
    public class StoryRoadTests : PlayFieldScene
    {
        StoryController stories;
        PromoNavButton toggle;

        // The story viewer with one page layout, awake; it starts with the field.
        void Stories(params StorySetting[] list)
        {
            GameObject go = Keep(new GameObject("stories"));
            go.SetActive(false);
            stories = go.AddComponent<StoryController>();
            StoryPageSetting layout = StoryViewerTests.Layout(1, name => Keep(new GameObject(name)));
            layout.root.AddComponent<StoryTapRelay>().controller = stories;
            stories.pageLayouts.Add(layout);
            stories.stories.AddRange(list);
            go.SetActive(true);
        }

        // Waits out the page's reading time and taps its button through the relay.
        void ReadAndTap()
        {
            Run(3, 0.1);
            Assert.IsTrue(stories.buttonVisible);
            stories.pageLayouts[0].root.SendMessageNameOnly(UICamera.ClickMessage);
        }

        // The panel as the start-up scene leaves it: started, its root hidden.
        CrossPromoController Panel()
        {
            GameObject go = Keep(new GameObject("cross promo"));
            go.SetActive(false);
            CrossPromoController panel = go.AddComponent<CrossPromoController>();
            panel.root = Keep(new GameObject("panel"));
            panel.root.SetActive(false);
            panel.arrow = Child(panel.root, "arrow").transform;
            panel.panelTween = panel.root.AddComponent<UIAlphaTween>();
            panel.panelTween.useRealTime = false;
            panel.panelTween.enabled = false;
            panel.panelTween.finishTarget = go;
            panel.panelTween.finishMessage = "OnOpenFinished";
            panel.featuredRoot = Child(panel.root, "featured");
            panel.categoryRoot = Child(panel.root, "tabs");
            panel.categoryGrid = Child(panel.categoryRoot, "tab grid").AddComponent<GridLayout>();
            panel.singlePageRoot = Child(panel.root, "single page");
            panel.gridPageRoot = Child(panel.root, "grid page");
            panel.previousButton = Child(panel.root, "previous").AddComponent<PromoNavButton>();
            panel.nextButton = Child(panel.root, "next").AddComponent<PromoNavButton>();
            toggle = Child(panel.root, "toggle").AddComponent<PromoNavButton>();
            toggle.owner = panel;
            go.SetActive(true);
            TestEngine.Frames(1);
            return panel;
        }

        string[] Alerts() { return UtilityKitBinding.calls.FindAll(c => c.StartsWith("ShowAlert")).ToArray(); }

        static readonly string[] Welcome =
            { "ShowAlert " + GameDirector.WelcomeTitleKey + " | " + GameDirector.WelcomeMessageKey + " | " + GameDirector.WelcomeButton };

        [Test]
        public void TheWelcomeFollowsTheFirstStoryReadAndNoOther()
        {
            Stories(StoryViewerTests.Story(1, 1), StoryViewerTests.Story(2, 1));
            Build(1, Record(1, 9), 3);
            Assert.IsTrue(stories.showing, "the introduction");
            ReadAndTap();
            Assert.IsTrue(StoryController.IsSeen(1));
            CollectionAssert.AreEqual(Welcome, Alerts());

            director.AddPoints();
            CreatureScene.RaiseStatic(typeof(CreaturesResponseController), "Released");
            Run(1.1, 0.1);
            Assert.AreEqual(2, stories.currentStory.id, "the stage story after a release");
            ReadAndTap();
            Assert.IsTrue(StoryController.IsSeen(2));
            CollectionAssert.AreEqual(Welcome, Alerts());
        }

        [Test]
        public void TheLastStagesFullPointsStartTheFinalStoryUntilItIsSeen()
        {
            Stories(StoryViewerTests.Story(4, 1));
            Build(1, Record(3, 29), 3);
            Assert.IsTrue(stories.IsIdle());
            director.AddPoints();
            director.AddPoints();
            CollectionAssert.AreEqual(new[] { "max", "progress 30/30", "max", "progress 30/30" }, heard);
            Assert.AreEqual(new object[] { true, 4, 0 }, new object[] { stories.showing, stories.currentStory.id, stories.pageIndex });
            ReadAndTap();
            Assert.IsTrue(StoryController.IsSeen(4));
            director.AddPoints();
            Assert.IsTrue(stories.IsIdle());
        }

        [Test]
        public void ThePanelStaysClosedWhileTheIntroductionShowsAndOpensAtItsEnd()
        {
            CrossPromoController panel = Panel();
            Stories(StoryViewerTests.Story(1, 1));
            Build(1);
            Assert.AreEqual(PromoPanelState.Closing, panel.state);
            Assert.AreEqual(180f, ads.interstitial.nextFetchTime - Time.realtimeSinceStartup, 0.5f, "the first ad waits");

            CreatureScene.RaiseStatic(typeof(RemoteDataController), "OnOffline");
            Assert.AreEqual(PromoPanelState.Closing, panel.state, "the story's gate holds it");
            Assert.IsFalse(panel.root.activeSelf);

            ReadAndTap();
            Assert.AreEqual(PromoPanelState.Opening, panel.state);
            Assert.IsTrue(panel.root.activeSelf);
            Run(1.2, 0.1);
            Assert.AreEqual(PromoPanelState.Collapsed, panel.state);
            Assert.IsTrue(ads.interstitial.autoFetch);

            // The expanded catalogue holds the ads and the field's taps.
            spawner.SpawnOne();
            toggle.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            Assert.AreEqual(new object[] { PromoPanelState.Expanded, false, false },
                            new object[] { panel.state, ads.interstitial.autoFetch, CatchController.CanAct() });
            Tap(pooled[0]);
            Assert.AreEqual(0, SoundsPlaying, "no catch");
            Assert.AreNotEqual(CreaturesResponseController.StateApproach, catcher.State);
            toggle.gameObject.SendMessageNameOnly(UICamera.ClickMessage);
            Assert.AreEqual(new object[] { PromoPanelState.Collapsed, true, true },
                            new object[] { panel.state, ads.interstitial.autoFetch, CatchController.CanAct() });
        }
    }
}
