// The stage progress label: its text and bar from points and points needed,
// the saved points at start, and one reaction per progress change however
// often it was disabled and enabled.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace GameScripts.Tests
{
    [TestFixture]
    public class ProgressCounterLabelTests
    {
        GameObject go;
        ProgressCounterLabel counter;
        BarProbe bar;

        [SetUp]
        public void Make()
        {
            go = new GameObject("progress");
            counter = go.AddComponent<ProgressCounterLabel>();
            counter.label = go.AddComponent<UITextWidget>();
            counter.bar = bar = go.AddComponent<BarProbe>();
        }

        [TearDown]
        public void Drop()
        {
            QortaEngine.Object.DestroyImmediateDefault(go);
        }

        // A count of nothing needed shows a full bar.
        [TestCase(3, 10, "3/10", 0.3f)]
        [TestCase(0, 10, "0/10", 0f)]
        [TestCase(10, 10, "10/10", 1f)]
        [TestCase(2, 0, "2/0", 1f)]
        public void ShowsPointsAndFill(int points, int needed, string text, float fill)
        {
            counter.SetProgress(points, needed);
            Assert.AreEqual(text, counter.label.sourceText);
            Assert.AreEqual(fill, bar.value);
        }

        [Test]
        public void StartsFromTheSavedPoints()
        {
            using (BonusScene scene = new BonusScene(0))
            {
                scene.save.data.points = 4;
                QortaEngine.Object.DestroyImmediateDefault(go);
                Make();
                TestEngine.Frames(1);
                Assert.AreEqual("4" + ProgressCounterLabel.Separator + scene.director.PointsNeeded(), counter.label.sourceText);
            }
        }

        [Test]
        public void EnabledAgainItReactsOnce()
        {
            for (int i = 0; i < 2; ++i)
            {
                counter.enabled = false;
                counter.enabled = true;
            }
            Assert.AreEqual(1, StaticEvents.HandlersOf(typeof(GameDirector), "ProgressChanged", counter));
            Assert.AreEqual(1, StaticEvents.HandlersOf(typeof(GameDirector), "StageChanged", counter));
            int before = bar.writes;
            StaticEvents.Raise(typeof(GameDirector), "ProgressChanged", 5, 20);
            Assert.AreEqual(1, bar.writes - before);
            Assert.AreEqual("5/20", counter.label.sourceText);
            Assert.AreEqual(0.25f, bar.value);
            counter.enabled = false;
            Assert.AreEqual(0, StaticEvents.HandlersOf(typeof(GameDirector), "ProgressChanged", counter));
        }
    }
}
