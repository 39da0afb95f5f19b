// What the layout keeps of styles against what a fresh read of the style's
// record gives, after writes that come from outside the style's setters.
using System.Threading;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    // Its offset field starts as the shared style's own padding, so a clone's
    // field read writes into that style's record.
    public class SharedPaddingHolder : MonoBehaviour
    {
        internal static readonly GUIStyle shared = new GUIStyle();
        public RectOffset pad = shared.padding;
    }

    public class GuiStyleKeptValuesTests
    {
        [Test]
        public void AFieldReadIntoAStylesOwnOffsetReachesTheKeptValues()
        {
            GUIStyle shared = SharedPaddingHolder.shared;
            SharedPaddingHolder source = new GameObject("padded").AddComponent<SharedPaddingHolder>();
            source.pad = new RectOffset(5, 6, 7, 8);
            Assert.AreEqual(0, shared.LayoutValues.paddingLeft, "kept before the clone");
            GameObject clone = (GameObject)Object.Instantiate(source.gameObject);
            Assert.AreEqual(5, shared.padding.left, "the clone's read went into the shared style");
            Internal_StyleLayoutValues kept = shared.LayoutValues;
            Assert.AreEqual(new[] { 5, 6, 7, 8 }, new[] { kept.paddingLeft, kept.paddingRight, kept.paddingTop, kept.paddingBottom });
            Object.DestroyImmediateDefault(clone);
            Object.DestroyImmediateDefault(source.gameObject);
        }

        // Styles are read on the loading thread too, and each read moves the
        // version on: no move may be lost to one made at the same time, or the
        // version could come back to one a style kept before a change.
        [Test]
        public void VersionMovesFromTwoThreadsAreAllCounted()
        {
            const int kEach = 2000000;
            long before = GUIStyle.layoutVersion;
            Barrier start = new Barrier(2);
            ThreadStart bump = () =>
            {
                start.SignalAndWait();
                for (int i = 0; i < kEach; ++i)
                    GUIStyle.LayoutValuesChanged();
            };
            Thread other = new Thread(bump);
            other.Start();
            bump();
            other.Join();
            Assert.AreEqual(before + 2L * kEach, GUIStyle.layoutVersion);
        }
    }
}
