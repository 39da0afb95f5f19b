// The story viewer in a scene built in code, the clock stepped: the
// introduction's reading time by language, a tap that skips the typing, the
// end of a story, stage stories waiting for a release, and the scene's faults
// (duplicate ids, missing layouts).
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace GameScripts.Tests
{
    [TestFixture]
    public class StoryViewerTests
    {
        static readonly string Text120 = new string('a', 120);
        readonly Dictionary<string, string> texts = new Dictionary<string, string>();
        readonly List<GameObject> made = new List<GameObject>();
        readonly List<int> finished = new List<int>();
        StoryController controller;

        [SetUp]
        public void Clean()
        {
            ScriptTestSetUp.UseTestSettings();
            PlayerPrefs.DeleteAll();
            texts.Clear();
            texts["page1"] = Text120;
            texts["page2"] = "second page";
            texts["StoryNext"] = "Next";
            texts["StoryEnd"] = "The end";
            texts["StoryEndAlt"] = "Play";
            TestTexts.Single("English", texts);
            finished.Clear();
            StoryController.StoryFinished += Heard;
        }

        [TearDown]
        public void Destroy()
        {
            StoryController.StoryFinished -= Heard;
            foreach (GameObject go in made)
                if (go != null)
                    Object.DestroyImmediateDefault(go);
            made.Clear();
            controller = null;
            TestTexts.Restore();
            PlayerPrefs.DeleteAll();
        }

        void Heard(int id) { finished.Add(id); }

        GameObject Made(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        StoryPageSetting Layout(int id) { return Layout(id, Made); }

        // A page layout of objects that `made` makes (and the caller destroys).
        internal static StoryPageSetting Layout(int id, Func<string, GameObject> made)
        {
            GameObject root = made("layout " + id);
            GameObject text = made("text");
            GameObject button = made("button");
            text.transform.parent = root.transform;
            button.transform.parent = root.transform;
            StoryPageSetting layout = new StoryPageSetting { id = id, root = root };
            layout.textLabel = text.AddComponent<UITextWidget>();
            layout.buttonLabel = button.AddComponent<UITextWidget>();
            layout.buttonLabel.sourceText = "Own";
            layout.picture = root.AddComponent<UITextureWidget>();
            root.SetActive(false);
            return layout;
        }

        internal static StorySetting Story(int id, params int[] layouts)
        {
            StorySetting story = new StorySetting { id = id };
            for (int i = 0; i < layouts.Length; ++i)
                story.pages.Add(new StoryPageEntry { pictureName = "picture" + i, textKey = "page" + (i + 1), layoutId = layouts[i] });
            return story;
        }

        // Layouts 1 and 2; the controller wakes with the stories and starts on
        // the first frame.
        StoryController Scene(params StorySetting[] stories)
        {
            GameObject go = Made("stories");
            go.SetActive(false);
            controller = go.AddComponent<StoryController>();
            controller.pageLayouts.Add(Layout(1));
            controller.pageLayouts.Add(Layout(2));
            controller.stories.AddRange(stories);
            go.SetActive(true);
            TestEngine.Frames(1);
            return controller;
        }

        StoryPageSetting Shown(int layout) { return controller.layoutsById[layout]; }

        static void Wait(double seconds) { TestEngine.Frames((int)Math.Round(seconds / 0.1), 0.1); }

        void ReadToButton()
        {
            Wait(30);
            Assert.IsTrue(controller.buttonVisible);
        }

        [TestCase("English", 20, 8.0, 20)]
        [TestCase("EN", 20, 8.0, 20)]
        [TestCase("French", 20, 14.0, 10)]
        [TestCase("French", 1, 122.0, 1)]
        public void TheIntroductionTypesAndShowsTheButtonAfterTheReadingTime(string lang, int speed, double seconds, int rate)
        {
            TestTexts.Single(lang, texts);
            GameObject go = Made("stories");
            go.SetActive(false);
            controller = go.AddComponent<StoryController>();
            controller.charsPerSecond = speed;
            controller.pageLayouts.Add(Layout(1));
            controller.stories.Add(Story(1, 1, 1));
            go.SetActive(true);
            TestEngine.Frames(1);

            StoryPageSetting layout = Shown(1);
            Assert.IsTrue(controller.showing);
            Assert.IsFalse(controller.IsIdle());
            Assert.IsTrue(layout.root.activeSelf);
            Assert.AreEqual(Text120, layout.textLabel.sourceText);
            Assert.IsTrue(layout.textLabel.enabled);
            Assert.AreEqual(rate, layout.textLabel.FindComponentTyped<TypewriterEffect>().revealRate);
            Assert.IsNull(layout.picture.texture, "no picture resource");
            Assert.IsFalse(layout.buttonLabel.enabled);
            Wait(seconds - 0.2);
            Assert.IsFalse(controller.buttonVisible);
            Wait(0.4);
            Assert.IsTrue(controller.buttonVisible);
            Assert.IsTrue(layout.buttonLabel.enabled);
            Assert.AreEqual("Next", layout.buttonLabel.sourceText);
        }

        [Test]
        public void ATapWhileTypingShowsTheWholeTextAndTheButtonTwoSecondsLater()
        {
            Scene(Story(1, 1, 2));
            StoryPageSetting layout = Shown(1);
            Wait(1);
            controller.OnTap();
            Assert.IsNull(layout.textLabel.FindComponentTyped<TypewriterEffect>(), "the typewriter is gone");
            Assert.AreEqual(Text120, layout.textLabel.sourceText);
            Assert.IsTrue(controller.readTimerPending);
            Wait(1);
            controller.OnTap();
            Wait(0.8);
            Assert.IsFalse(controller.buttonVisible, "the second tap did not restart the timer");
            Wait(0.4);
            Assert.IsTrue(controller.buttonVisible);
            Assert.IsFalse(controller.readTimerPending);
            Wait(10);
            Assert.AreEqual(0, controller.pageIndex, "the typing timer was cancelled");

            // With the button shown a tap turns the page into the second layout.
            controller.OnTap();
            Assert.AreEqual(1, controller.pageIndex);
            Assert.IsFalse(layout.root.activeSelf);
            Assert.IsTrue(Shown(2).root.activeSelf);
            Assert.AreEqual("second page", Shown(2).textLabel.sourceText);
            Assert.IsFalse(controller.buttonVisible);
        }

        [TestCase(true, false, "The end")]
        [TestCase(true, true, "The end")]
        [TestCase(false, true, "Play")]
        [TestCase(false, false, "Own")]
        public void ATapOnTheLastPagesButtonEndsTheStory(bool endLabel, bool altEndLabel, string label)
        {
            StorySetting story = Story(1, 1);
            story.hasEndLabel = endLabel;
            story.hasAltEndLabel = altEndLabel;
            Scene(story);
            ReadToButton();
            Assert.AreEqual(label, Shown(1).buttonLabel.sourceText);
            Assert.IsFalse(StoryController.IsSeen(1));

            controller.OnTap();
            Assert.IsTrue(StoryController.IsSeen(1));
            Assert.AreEqual(1, PlayerPrefs.GetIntDefault("StorySeen1"));
            Assert.IsTrue(controller.IsIdle());
            Assert.IsFalse(Shown(1).root.activeSelf);
            CollectionAssert.AreEqual(new[] { 1 }, finished);
            controller.OnTap();
            CollectionAssert.AreEqual(new[] { 1 }, finished, "a tap on the hidden story does nothing");
        }

        [Test]
        public void ASeenIntroductionDoesNotShowAgain()
        {
            PlayerPrefs.SetIntOrThrow(StoryController.SeenKey(1), 1);
            Scene(Story(1, 1));
            Wait(10);
            Assert.IsTrue(controller.IsIdle());
            Assert.IsFalse(Shown(1).root.activeSelf);
        }

        // Stage 2 is reached; its story starts a second after the next release.
        [TestCase(false, true)]
        [TestCase(true, false)]
        public void AStageStoryWaitsForTheNextRelease(bool seenBefore, bool shows)
        {
            if (seenBefore)
                PlayerPrefs.SetIntOrThrow(StoryController.SeenKey(2), 1);
            Scene(Story(2, 2));
            controller.OnStageChanged(2);
            Wait(5);
            Assert.IsTrue(controller.IsIdle());
            controller.OnCreatureReleased();
            Wait(0.9);
            Assert.IsTrue(controller.IsIdle());
            Wait(0.2);
            Assert.AreEqual(shows, controller.showing);
            Assert.AreEqual(shows, Shown(2).root.activeSelf);
        }

        [Test]
        public void AStageUpDuringAStoryQueuesItsStoryWithoutMarkingIt()
        {
            Scene(Story(1, 1), Story(2, 2));
            controller.OnStageChanged(2);
            ReadToButton();
            controller.OnTap();
            Assert.IsTrue(StoryController.IsSeen(1));
            Assert.IsFalse(StoryController.IsSeen(2));
            controller.OnCreatureReleased();
            Wait(1.2);
            Assert.IsTrue(controller.showing);
            Assert.AreEqual(2, controller.currentStory.id);
        }

        [Test]
        public void DuplicateIdsWarnAndTheFirstWins()
        {
            StorySetting first = Story(1, 1);
            StorySetting second = Story(1, 2);
            using (LogRecord log = new LogRecord())
            {
                Scene(first, second);
                Assert.IsTrue(log.Any("a second story with id 1"));
            }
            Assert.AreSame(first, controller.storiesById[1]);
            Assert.IsTrue(Shown(1).root.activeSelf);
        }

        // A first page without a layout, or no pages at all: the story ends at
        // once, unseen, and is tried again at the next chance.
        [TestCase(new[] { 9, 1 })]
        [TestCase(new int[0])]
        public void AStoryWithoutAFirstLayoutEndsAtOnceUnseen(int[] layouts)
        {
            using (LogRecord log = new LogRecord())
            {
                Scene(Story(1, layouts));
                Assert.IsTrue(log.Any("the story ends unseen"));
            }
            Assert.IsTrue(controller.IsIdle());
            Assert.IsFalse(StoryController.IsSeen(1));
            Assert.IsFalse(Shown(1).root.activeSelf);
            CollectionAssert.IsEmpty(finished);
        }

        [Test]
        public void ALaterPageWithoutALayoutIsDrawnIntoThePreviousOne()
        {
            Scene(Story(1, 1, 9));
            ReadToButton();
            using (LogRecord log = new LogRecord())
            {
                controller.OnTap();
                Assert.IsTrue(log.Any("no page layout with id 9"));
            }
            Assert.AreEqual(1, controller.pageIndex);
            Assert.IsTrue(Shown(1).root.activeSelf);
            Assert.AreEqual("second page", Shown(1).textLabel.sourceText);
            ReadToButton();
            controller.OnTap();
            Assert.IsFalse(Shown(1).root.activeSelf, "the end hides the layout the page was drawn into");
            Assert.IsTrue(StoryController.IsSeen(1));
        }
    }
}
