// The scrolling text log: the entry limit, the window of lines at a scroll
// position, wheel and drag steps, and clearing.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class ScrollingTextLogTests : UniformFontKit
    {
        // Lines 20 units apart; the label's height holds `room` of them.
        UIScrollingTextLog Log(int room, int entries)
        {
            UITextWidget label = Add<UITextWidget>("Log");
            label.fontAsset = font;
            label.storedPivot = WidgetPivot.TopLeft;
            label.requestedSize = 20;
            label.lineGap = 0;
            label.width = 400;
            label.height = room * 20;
            UIScrollingTextLog log = label.gameObject.AddComponent<UIScrollingTextLog>();
            log.outputLabel = label;
            for (int i = 1; i <= entries; ++i)
                log.Append("line " + i);
            return log;
        }

        static string Lines(int first, int last)
        {
            var lines = new List<string>();
            for (int i = first; i <= last; ++i)
                lines.Add("line " + i);
            return string.Join("\n", lines.ToArray());
        }

        [Test]
        public void TheEntryPastTheLimitDropsTheOldest()
        {
            UIScrollingTextLog log = Log(10, 51);
            Assert.AreEqual(50, log.EntryCount);
            Assert.AreEqual("line 2", log.EntryText(0));
            Assert.AreEqual("line 51", log.EntryText(49));
        }

        // A limit lowered under the entries held trims them to it; one below
        // one keeps the newest entry alone.
        [TestCase(2, 2, "line 4")]
        [TestCase(0, 1, "line 5")]
        [TestCase(-3, 1, "line 5")]
        public void ALowerLimitDropsTheOldestDownToIt(int limit, int kept, string oldest)
        {
            UIScrollingTextLog log = Log(10, 4);
            log.entryLimit = limit;
            log.Append("line 5");
            Assert.AreEqual(kept, log.EntryCount);
            Assert.AreEqual(oldest, log.EntryText(0));
            Assert.AreEqual("line 5", log.EntryText(kept - 1));
        }

        [TestCase(30, 10, 0f, 1, 10)]
        [TestCase(30, 10, 0.5f, 11, 20)]
        [TestCase(30, 10, 1f, 21, 30)]
        [TestCase(4, 10, 1f, 1, 4)]
        public void TheLabelShowsTheWindowAtThePosition(int entries, int room, float position, int first, int last)
        {
            UIScrollingTextLog log = Log(room, entries);
            log.scrollPosition = position;
            Assert.AreEqual(Lines(first, last), log.outputLabel.sourceText);
        }

        // 20 hidden lines of step 20: one wheel notch moves by a whole
        // position, a drag of 40 units by two lines.
        [Test]
        public void TheWheelAndDragsMoveByLinesClamped()
        {
            UIScrollingTextLog log = Log(10, 30);
            Assert.AreEqual(20, log.HiddenLines());
            log.scrollPosition = 0.5f;
            log.SendMessageWithValue("OnUiScroll", 1f);
            Assert.AreEqual(0f, log.scrollPosition);
            log.SendMessageWithValue("OnUiDrag", new Vector2(0f, 40f));
            Assert.AreEqual(0.1f, log.scrollPosition, 1e-6f);
            Assert.AreEqual(Lines(3, 12), log.outputLabel.sourceText);
            // A position that is not a number leaves the window where it was.
            log.scrollPosition = float.NaN;
            Assert.AreEqual(0.1f, log.scrollPosition, 1e-6f);
            log.SendMessageWithValue("OnUiScroll", -1f);
            Assert.AreEqual(1f, log.scrollPosition);
        }

        [Test]
        public void ClearingEmptiesTheLabel()
        {
            UIScrollingTextLog log = Log(10, 5);
            log.Clear();
            Assert.AreEqual(0, log.EntryCount);
            Assert.AreEqual("", log.outputLabel.sourceText);
            log.Append("again");
            Assert.AreEqual("again", log.outputLabel.sourceText);
        }
    }
}
