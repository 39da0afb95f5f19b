// Sprite flipbooks: frames collected by prefix in name order, one frame per
// update at most with the remainder carried, a non-repeating run stopping on
// its last frame, and the guards against a single frame or no rate.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class SpriteFlipbookTests : KitObjects
    {
        UISpriteFlipbook Flipbook(string prefix, int rate, bool repeat)
        {
            UISpriteAtlas atlas = Atlas("Frames", 16, 16, Sprite("walk_C", 8, 0, 4, 4), Sprite("walk_A", 0, 0, 4, 4),
                                        Sprite("idle", 12, 0, 4, 4), Sprite("walk_B", 4, 0, 4, 4));
            UISpriteWidget w = Add<UISpriteWidget>("Creature");
            w.atlas = atlas;
            w.spriteName = "idle";
            UISpriteFlipbook book = w.gameObject.AddComponent<UISpriteFlipbook>();
            book.framePrefix = prefix;
            book.frameRate = rate;
            book.repeat = repeat;
            return book;
        }

        static string Shown(UISpriteFlipbook book)
        {
            return book.FindComponentTyped<UISpriteWidget>().spriteName;
        }

        [Test]
        public void AStepOfManyFramesAdvancesOneAndCarriesTheRest()
        {
            UISpriteFlipbook book = Flipbook("walk_", 30, true);
            Assert.AreEqual(3, book.FrameCount);
            TestEngine.Frames(1, 0.1);
            Assert.AreEqual("walk_B", Shown(book));
            // 0.1 - 1/30 s is left over: a frame without time still advances.
            TestEngine.Frames(1, 0.0);
            Assert.AreEqual("walk_C", Shown(book));
        }

        [Test]
        public void ANonRepeatingRunStopsShowingItsLastFrame()
        {
            UISpriteFlipbook book = Flipbook("walk_", 10, false);
            TestEngine.Frames(2, 0.15);
            Assert.AreEqual("walk_C", Shown(book));
            Assert.IsTrue(book.IsRunning);
            TestEngine.Frames(1, 0.15);
            Assert.IsFalse(book.IsRunning);
            Assert.AreEqual(0, book.currentFrame);
            Assert.AreEqual("walk_C", Shown(book));
            TestEngine.Frames(3, 0.15);
            Assert.AreEqual("walk_C", Shown(book));

            book.Restart();
            Assert.IsTrue(book.IsRunning);
            Assert.AreEqual("walk_A", Shown(book));
        }

        [TestCase("walk_A", 30)]
        [TestCase("walk_", 0)]
        [TestCase("walk_", -5)]
        public void OneFrameOrNoRateNeverChangesTheSprite(string prefix, int rate)
        {
            UISpriteFlipbook book = Flipbook(prefix, rate, true);
            TestEngine.Frames(5, 0.2);
            Assert.AreEqual("idle", Shown(book));
        }

        [Test]
        public void TheSamePrefixKeepsTheListAndEmptyTakesEverySprite()
        {
            UISpriteFlipbook book = Flipbook("walk_", 30, true);
            UISpriteWidget w = book.FindComponentTyped<UISpriteWidget>();
            w.atlas.spriteList.Add(Sprite("walk_D", 0, 4, 4, 4));
            book.framePrefix = "walk_";
            Assert.AreEqual(3, book.FrameCount);
            book.framePrefix = "";
            Assert.AreEqual(5, book.FrameCount);
        }
    }
}
