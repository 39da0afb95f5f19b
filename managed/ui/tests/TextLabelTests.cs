// Text labels: text and option changes, the generation settings at the
// canvas's density, the snapping corner, and font texture rebuilds reaching
// every label of the font except the one whose own layout caused them.
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine.Tests;
using Object = QortaEngine.Object;

namespace QortaEngine.Tests
{
    static class TextureTestCalls
    {
        // The device's largest texture side; answers the one it replaces.
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public static extern int SetMaxTextureSize(int size);
    }
}

namespace QortaEngine.UI.Tests
{
    public class TestTextLabel : TextLabel
    {
        public int geometryUpdates;
        protected override void UpdateGeometry() { ++geometryUpdates; base.UpdateGeometry(); }
        public List<UIVertex> Filled()
        {
            List<UIVertex> list = new List<UIVertex>();
            FillVertices(list);
            return list;
        }
    }

    [TestFixture]
    public class TextLabelTests
    {
        const string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        GraphicScene scene;
        readonly List<Object> fonts = new List<Object>();
        readonly List<RectTransform> layoutMarks = new List<RectTransform>();

        [SetUp]
        public void Make()
        {
            scene = new GraphicScene();
            LayoutRebuildSlots.marker = layoutMarks.Add;
        }

        [TearDown]
        public void Clear()
        {
            LayoutRebuildSlots.marker = null;
            layoutMarks.Clear();
            scene.TearDown();
            foreach (Object f in fonts)
                if (f)
                    Object.DestroyImmediateDefault(f);
            fonts.Clear();
        }

        Font Dynamic(int size)
        {
            Font font = TestEngine.NewDynamicFont(kDejaVuSans, size);
            fonts.Add(font);
            return font;
        }

        TestTextLabel Label(Font font, float width, float height)
        {
            TestTextLabel label = scene.Rect("Label", null, 100f, 100f, width, height).AddComponent<TestTextLabel>();
            label.font = font;
            return label;
        }

        [Test]
        public void EmptyAndNullTextAreOneAndOnlyARealChangeMarksTheLayout()
        {
            TestTextLabel label = Label(null, 100f, 20f);
            Assert.AreEqual(0, label.Filled().Count, "no font, no vertices");
            scene.Rebuild();
            layoutMarks.Clear();
            label.text = null;
            Assert.IsFalse(label.isGeometryDirty, "null over empty is no change");
            Assert.AreEqual("", label.text);
            label.text = "Qorta";
            Assert.IsTrue(label.isGeometryDirty);
            Assert.AreEqual(1, layoutMarks.Count, "new text marks the layout");
            scene.Rebuild();
            layoutMarks.Clear();
            label.text = "Qorta";
            Assert.IsFalse(label.isGeometryDirty, "the same text");
            label.text = null;
            Assert.AreEqual("", label.text);
            Assert.IsTrue(label.isGeometryDirty, "clearing redraws");
            Assert.AreEqual(0, layoutMarks.Count, "but leaves the layout");
            scene.Rebuild();
            label.lineSpacing = 1f;
            Assert.IsFalse(label.isGeometryDirty, "the same spacing");
            label.lineSpacing = float.NaN;
            Assert.IsTrue(label.isGeometryDirty, "NaN is always a change");
        }

        [Test]
        public void SettingsFollowTheDensityAndTheSizeCap()
        {
            Font bitmap = Dynamic(16);
            TestEngine.SetFontConvertCase(bitmap, 0);
            TestTextLabel label = Label(bitmap, 100f, 20f);
            label.fontSize = 32;
            Assert.AreEqual(0.5f, label.pixelDensity, "the font's 16 for the label's 32");
            TextGenerationSettings s = label.GenerationSettings(new Vector2(100f, 20f));
            Assert.AreEqual(0, s.fontSize, "a bitmap font keeps its own size");
            Assert.AreEqual(0, s.bestFitMaxSize);
            Assert.AreEqual(50.0001f, s.extents.x, 1e-6f);

            TestTextLabel big = Label(Dynamic(16), 100f, 20f);
            big.fontSize = 2000;
            big.bestFitMaxSize = 1500;
            big.bestFitMinSize = 12;
            Assert.AreEqual(1f, big.pixelDensity);
            s = big.GenerationSettings(new Vector2(100f, 20f));
            Assert.AreEqual(1000, s.fontSize);
            Assert.AreEqual(1000, s.bestFitMaxSize);
            Assert.AreEqual(12, s.bestFitMinSize);
            Assert.AreEqual(100.0001f, s.extents.x, 1e-6f);
            Assert.AreEqual(new Vector2(0.5f, 0.5f), s.pivot);

            big.fontSize = 20;
            big.text = "Qorta";
            float one = big.preferredWidth;
            big.text = "Qorta Qorta";
            Assert.Greater(one, 0f, "the text's width on one line");
            Assert.Greater(big.preferredWidth, one * 2f, "a longer line");
            Assert.AreEqual(-1f, big.flexibleWidth);

            Rect r = big.GetRectTransform().rect;
            big.alignment = 8;
            Assert.AreEqual(new Vector2(r.maxX, r.minY), big.ReferencePoint(), "lower right: the bottom-right corner");
            big.alignment = 4;
            Assert.AreEqual(new Vector2(r.minX, r.maxY), big.ReferencePoint(), "middle centre: the top-left corner");
            big.alignment = 99;
            Assert.AreEqual(new Vector2(0f, 0f), TextLabel.AnchorPivot(99));
        }

        [Test]
        public void TextureRebuildsReachEveryLabelOfTheFontButNotItsOwnLayout()
        {
            TestEngine.FollowFontTextureRebuilds();
            Font font = Dynamic(16);
            int rebuilds = 0;
            font.textureRebuiltHandler += () => ++rebuilds;
            TestTextLabel first = Label(font, 300f, 60f);
            first.fontSize = 40;
            first.text = "Qorta UI";
            scene.Rebuild();
            Assert.Greater(first.Filled().Count, 0, "glyph quads");
            int updates = first.geometryUpdates;
            // Every printable character at 40 pixels overflows the glyph texture.
            System.Text.StringBuilder all = new System.Text.StringBuilder();
            for (char c = '!'; c <= '~'; ++c)
                all.Append(c);
            first.horizontalOverflow = 1;
            first.verticalOverflow = 1;
            first.text = all.ToString();
            int previous = TextureTestCalls.SetMaxTextureSize(4096);
            try { scene.Rebuild(); }
            finally { TextureTestCalls.SetMaxTextureSize(previous); }
            Assert.Greater(rebuilds, 0, "the new glyphs rebuilt the texture");
            Assert.AreEqual(updates + 1, first.geometryUpdates, "its own rebuild is not news to it");
            Assert.IsFalse(first.isGeometryDirty);

            TestTextLabel second = Label(font, 100f, 20f);
            second.text = "Second";
            scene.Rebuild();
            Assert.IsFalse(first.isGeometryDirty || second.isGeometryDirty);
            font.textureRebuiltHandler();
            Assert.IsTrue(first.isGeometryDirty && second.isGeometryDirty, "the relay reached both labels");

            Font unused = Dynamic(16);
            Assert.IsNull(FontUpdateTracker.LabelsOf(unused));
            new FontRebuildRelay(unused).Relay();
        }

        [Test]
        public void ALabelDestroyedWhileTrackedLeavesTheRelayWithoutHidingTheNextOne()
        {
            Font font = Dynamic(16);
            TestTextLabel gone = Label(null, 100f, 20f);
            gone.enabled = false;
            gone.font = font;
            TestTextLabel kept = Label(font, 100f, 20f);
            kept.text = "Kept";
            scene.Rebuild();
            // Destroyed while disabled: it never leaves the tracker on its own.
            Object.DestroyImmediateDefault(gone);
            font.textureRebuiltHandler();
            Assert.IsTrue(kept.isGeometryDirty, "the label after the dead one still hears of the rebuild");
            Assert.AreEqual(1, FontUpdateTracker.LabelsOf(font).Count, "the dead one left");
        }
    }
}

namespace QortaEngine.UI.Tests
{
    [TestFixture]
    public class SubmitFadeRoutineTests
    {
        class Owner : ISubmitFadeOwner
        {
            public float fade;
            public readonly List<string> shown = new List<string>();
            public float fadeDuration { get { return fade; } }
            public int currentState { get { return 2; } }
            public void PresentState(int state, bool instant) { shown.Add(state + (instant ? " at once" : " faded")); }
        }

        [Test]
        public void TheStateComesBackFadedAfterTheFadeAndOnTheFirstStepWithoutOne()
        {
            Owner owner = new Owner();
            SubmitFadeRoutine routine = new SubmitFadeRoutine(owner);
            Assert.IsFalse(routine.MoveNext(), "no fade: done on the first step");
            CollectionAssert.AreEqual(new[] { "2 faded" }, owner.shown);
            Assert.IsFalse(routine.MoveNext(), "and stays done");
            Assert.AreEqual(1, owner.shown.Count);

            owner.fade = 1000f;
            routine = new SubmitFadeRoutine(owner);
            Assert.IsTrue(routine.MoveNext());
            Assert.IsNull(routine.Current, "waits a frame");
            routine.Dispose();
            Assert.IsFalse(routine.MoveNext(), "disposed");
            Assert.AreEqual(1, owner.shown.Count);
            Assert.Throws<System.NotSupportedException>(routine.Reset);
        }
    }
}
