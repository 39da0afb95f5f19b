// Textured widgets that show part of their image (strips and swept sectors)
// or repeat it (tiles over the whole widget, per-region slices), checked as
// vertex tables worked by hand from the cut and tiling rules.
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    // A bordered widget that also has a main texture of the test's choosing.
    public class TiledWidget : BorderedWidget
    {
        public Texture tex;
        public override Texture texture { get { return tex; } set { tex = value; } }
        // The amount as stored data holds it, past the setter's clamp.
        public void StoreReveal(float amount) { mRevealAmount = amount; }
    }

    [TestFixture]
    public class RevealAndTileGeometryTests : KitObjects
    {
        static readonly Rect Whole = new Rect(0f, 0f, 1f, 1f);

        static BetterList<Vector3> Positions = new BetterList<Vector3>();
        static BetterList<Vector2> Uvs = new BetterList<Vector2>();
        static BetterList<Color32> Colors = new BetterList<Color32>();

        TiledWidget Widget(int width, int height, WidgetPivot pivot, ImageLayout layout)
        {
            TiledWidget w = Add<TiledWidget>("Textured");
            w.pivot = pivot;
            w.width = width;
            w.height = height;
            w.layout = layout;
            return w;
        }

        static void Build(TexturedWidget w, Rect outer, Rect inner)
        {
            Positions.Clear();
            Uvs.Clear();
            Colors.Clear();
            w.BuildGeometry(Positions, Uvs, Colors, outer, inner);
        }

        // xs/ys and us/vs hold the expected points in order, two numbers each.
        static void AssertPoints(float[] xy, float[] uv)
        {
            Assert.AreEqual(xy.Length / 2, Positions.count, "vertices");
            for (int i = 0; i < Positions.count; ++i)
            {
                Assert.AreEqual(xy[2 * i], Positions[i].x, 0.01f, "x of " + i);
                Assert.AreEqual(xy[2 * i + 1], Positions[i].y, 0.01f, "y of " + i);
                Assert.AreEqual(0f, Positions[i].z);
                if (uv != null)
                {
                    Assert.AreEqual(uv[2 * i], Uvs[i].x, 0.0001f, "u of " + i);
                    Assert.AreEqual(uv[2 * i + 1], Uvs[i].y, 0.0001f, "v of " + i);
                }
            }
            Assert.AreEqual(Positions.count, Uvs.count);
            Assert.AreEqual(Positions.count, Colors.count);
        }

        [TestCase(RevealMode.AlongX)]
        [TestCase(RevealMode.AlongY)]
        [TestCase(RevealMode.Sweep90)]
        [TestCase(RevealMode.Sweep180)]
        [TestCase(RevealMode.Sweep360)]
        public void AnAmountBelowTheThresholdDrawsNothing(RevealMode mode)
        {
            TiledWidget w = Widget(100, 100, WidgetPivot.BottomLeft, ImageLayout.Reveal);
            w.revealMode = mode;
            w.revealAmount = 0.0005f;
            Build(w, Whole, Whole);
            Assert.AreEqual(0, Positions.count);
        }

        // A 100 x 20 strip about its centre, texture x 0.2..0.6.
        [TestCase(0.001f, false, new[] { -50f, -10f, -50f, 10f, -49.9f, 10f, -49.9f, -10f },
                  new[] { 0.2f, 0f, 0.2f, 1f, 0.2004f, 1f, 0.2004f, 0f })]
        [TestCase(0.25f, false, new[] { -50f, -10f, -50f, 10f, -25f, 10f, -25f, -10f },
                  new[] { 0.2f, 0f, 0.2f, 1f, 0.3f, 1f, 0.3f, 0f })]
        [TestCase(0.25f, true, new[] { 25f, -10f, 25f, 10f, 50f, 10f, 50f, -10f },
                  new[] { 0.5f, 0f, 0.5f, 1f, 0.6f, 1f, 0.6f, 0f })]
        public void AStripAlongXCutsPositionsAndTextureAlike(float amount, bool reversed, float[] xy, float[] uv)
        {
            TiledWidget w = Widget(100, 20, WidgetPivot.Center, ImageLayout.Reveal);
            w.revealMode = RevealMode.AlongX;
            w.revealAmount = amount;
            w.revealReversed = reversed;
            Build(w, Rect.FromMinMax(0.2f, 0f, 0.6f, 1f), Whole);
            AssertPoints(xy, uv);
        }

        // Sweeps over a 100 x 100 widget with its bottom-left at the origin;
        // the texture covers it once, so texture points are positions / 100.
        [TestCase(RevealMode.Sweep90, 0.5f, false, new[] { 0f, 0f, 100f, 100f, 100f, 100f, 100f, 0f })]
        [TestCase(RevealMode.Sweep90, 0.5f, true, new[] { 0f, 0f, 0f, 100f, 100f, 100f, 100f, 100f })]
        [TestCase(RevealMode.Sweep90, 0.25f, true, new[] { 0f, 0f, 0f, 100f, 41.42f, 100f, 41.42f, 100f })]
        [TestCase(RevealMode.Sweep180, 0.25f, false, new[] { 0f, 0f, 0f, 100f, 0f, 100f, 50f, 0f })]
        [TestCase(RevealMode.Sweep180, 0.5f, false, new[] { 0f, 0f, 0f, 100f, 50f, 100f, 50f, 0f })]
        [TestCase(RevealMode.Sweep180, 0.75f, false, new[] { 0f, 0f, 0f, 100f, 50f, 100f, 50f, 0f,
                                                            50f, 0f, 50f, 100f, 100f, 100f, 100f, 100f })]
        [TestCase(RevealMode.Sweep360, 0.125f, false, new[] { 0f, 100f, 0f, 100f, 50f, 100f, 50f, 50f })]
        [TestCase(RevealMode.Sweep360, 0.125f, true, new[] { 50f, 50f, 50f, 100f, 100f, 100f, 100f, 100f })]
        [TestCase(RevealMode.Sweep360, 0.5f, false, new[] { 0f, 0f, 0f, 50f, 50f, 50f, 50f, 0f,
                                                           0f, 50f, 0f, 100f, 50f, 100f, 50f, 50f })]
        [TestCase(RevealMode.Sweep90, 1f, false, new[] { 0f, 0f, 0f, 100f, 100f, 100f, 100f, 0f })]
        [TestCase(RevealMode.Sweep180, 1f, true, new[] { 0f, 0f, 0f, 100f, 100f, 100f, 100f, 0f })]
        [TestCase(RevealMode.Sweep360, 1f, false, new[] { 0f, 0f, 0f, 100f, 100f, 100f, 100f, 0f })]
        public void SweepsCutSectorsInTheQuadsOwnProportions(RevealMode mode, float amount, bool reversed, float[] xy)
        {
            TiledWidget w = Widget(100, 100, WidgetPivot.BottomLeft, ImageLayout.Reveal);
            w.revealMode = mode;
            w.revealAmount = amount;
            w.revealReversed = reversed;
            Build(w, Whole, Whole);
            var uv = new float[xy.Length];
            for (int i = 0; i < xy.Length; ++i)
                uv[i] = xy[i] / 100f;
            AssertPoints(xy, uv);
        }

        // Amounts outside 0..1 or not a number, through the setter and as stored.
        [TestCase(RevealMode.AlongX, float.NaN, false, 0)]
        [TestCase(RevealMode.Sweep360, float.NaN, false, 0)]
        [TestCase(RevealMode.Sweep360, float.NaN, true, 0)]
        [TestCase(RevealMode.AlongX, -1f, true, 0)]
        [TestCase(RevealMode.AlongX, 1.5f, true, 4)]
        [TestCase(RevealMode.Sweep90, 2f, false, 4)]
        public void AnAmountOutsideZeroToOneDrawsNothingOrTheWholeImage(RevealMode mode, float amount, bool stored,
                                                                        int vertices)
        {
            TiledWidget w = Widget(100, 100, WidgetPivot.BottomLeft, ImageLayout.Reveal);
            w.revealMode = mode;
            if (stored)
                w.StoreReveal(amount);
            else
                w.revealAmount = amount;
            Build(w, Whole, Whole);
            if (vertices == 0)
                Assert.AreEqual(0, Positions.count);
            else
                AssertPoints(new[] { 0f, 0f, 0f, 100f, 100f, 100f, 100f, 0f }, new[] { 0f, 0f, 0f, 1f, 1f, 1f, 1f, 0f });
            if (!stored && float.IsNaN(amount))
                Assert.AreEqual(0f, w.revealAmount, "not a number reveals nothing");
        }

        [Test]
        public void AMirroredSweepCutsTheMirroredTextureByTheSameFractions()
        {
            TiledWidget w = Widget(100, 100, WidgetPivot.BottomLeft, ImageLayout.Reveal);
            w.mirror = MirrorMode.MirrorX;
            w.revealMode = RevealMode.Sweep90;
            w.revealAmount = 0.25f;
            w.revealReversed = true;
            Build(w, Whole, Whole);
            AssertPoints(new[] { 0f, 0f, 0f, 100f, 41.42f, 100f, 41.42f, 100f },
                         new[] { 1f, 0f, 1f, 1f, 0.5858f, 1f, 0.5858f, 1f });
        }

        // --- tiles of the inner image

        TiledWidget Tiled(int texWidth, int texHeight, MirrorMode mirror = MirrorMode.NoMirror)
        {
            TiledWidget w = Widget(40, 20, WidgetPivot.BottomLeft, ImageLayout.Repeat);
            w.tex = Keep(new Texture2D(texWidth, texHeight));
            w.mirror = mirror;
            return w;
        }

        [TestCase(MirrorMode.NoMirror, 0f, 1f, 0.5f)]
        [TestCase(MirrorMode.MirrorX, 1f, 0f, 0.5f)]
        public void RepeatCutsTheLastRowAndColumnInProportion(MirrorMode mirror, float uA, float uB, float uCut)
        {
            Build(Tiled(16, 16, mirror), Whole, Whole);
            AssertPoints(new[] {
                    0f, 0f, 0f, 16f, 16f, 16f, 16f, 0f,
                    16f, 0f, 16f, 16f, 32f, 16f, 32f, 0f,
                    32f, 0f, 32f, 16f, 40f, 16f, 40f, 0f,
                    0f, 16f, 0f, 20f, 16f, 20f, 16f, 16f,
                    16f, 16f, 16f, 20f, 32f, 20f, 32f, 16f,
                    32f, 16f, 32f, 20f, 40f, 20f, 40f, 16f },
                new[] {
                    uA, 0f, uA, 1f, uB, 1f, uB, 0f,
                    uA, 0f, uA, 1f, uB, 1f, uB, 0f,
                    uA, 0f, uA, 1f, uCut, 1f, uCut, 0f,
                    uA, 0f, uA, 0.25f, uB, 0.25f, uB, 0f,
                    uA, 0f, uA, 0.25f, uB, 0.25f, uB, 0f,
                    uA, 0f, uA, 0.25f, uCut, 0.25f, uCut, 0f });
        }

        [Test]
        public void RepeatNeedsATextureAndTilesOfTwoPixels()
        {
            Build(Tiled(1, 16), Whole, Whole);
            Assert.AreEqual(0, Positions.count, "one pixel wide");
            TiledWidget w = Tiled(16, 16);
            w.tex = null;
            Build(w, Whole, Whole);
            Assert.AreEqual(0, Positions.count, "no texture");
        }

        // --- per-region slices, on the nine-slice fixture: 100 x 50 about its
        // centre with border left 10, bottom 5, right 20, top 8.

        static readonly Rect Outer = Rect.FromMinMax(0.5f, 0.5f, 0.75f, 0.75f);
        static readonly Rect Inner = Rect.FromMinMax(0.52f, 0.51f, 0.72f, 0.73f);

        TiledWidget Sliced(int texWidth, int texHeight)
        {
            TiledWidget w = Widget(100, 50, WidgetPivot.Center, ImageLayout.PerRegion);
            w.border = new Vector4(10f, 5f, 20f, 8f);
            w.tex = Keep(new Texture2D(texWidth, texHeight));
            return w;
        }

        static void HideAll(TexturedWidget w)
        {
            w.centreRegion = w.leftRegion = w.rightRegion = w.bottomRegion = w.topRegion = RegionMode.Hidden;
        }

        [Test]
        public void StretchedRegionsAreTheNineSliceAndNeedATexture()
        {
            TiledWidget w = Sliced(80, 50);
            Build(w, Outer, Inner);
            Vector3[] positions = Positions.ToArray();
            Vector2[] uvs = Uvs.ToArray();
            w.layout = ImageLayout.NineSlice;
            Build(w, Outer, Inner);
            CollectionAssert.AreEqual(Positions.ToArray(), positions);
            CollectionAssert.AreEqual(Uvs.ToArray(), uvs);

            w.tex = null;
            Build(w, Outer, Inner);
            Assert.AreEqual(36, Positions.count, "the nine-slice needs no texture");
            w.layout = ImageLayout.PerRegion;
            Build(w, Outer, Inner);
            Assert.AreEqual(0, Positions.count);
        }

        [Test]
        public void HiddenRegionsLeaveTheCornersAndNoBorderIsOneQuad()
        {
            TiledWidget w = Sliced(80, 50);
            HideAll(w);
            Build(w, Outer, Inner);
            Assert.AreEqual(16, Positions.count);
            Assert.AreEqual(new Vector3(30f, -25f, 0f), Positions[8], "the right column follows the left one");

            w.border = Vector4.zero;
            Build(w, Outer, Inner);
            AssertPoints(new[] { -50f, -25f, -50f, 25f, 50f, 25f, 50f, -25f },
                         new[] { 0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 0.75f, 0.75f, 0.5f });
        }

        // The inner image is 0.2 of 80 texels: tiles 16 wide from the inner
        // corner, the last cut to 6 of 16; the edge keeps its full height.
        [Test]
        public void ARepeatedEdgeTilesAlongItsLengthOnly()
        {
            TiledWidget w = Sliced(80, 50);
            HideAll(w);
            w.bottomRegion = RegionMode.Repeat;
            Build(w, Outer, Inner);
            Assert.AreEqual(4 * (4 + 5), Positions.count);
            float[] starts = { -40f, -24f, -8f, 8f, 24f };
            for (int t = 0; t < 5; ++t)
            {
                int q = 8 + 4 * t;
                // 0.2 of 80 texels is a tile a hair over 16 units in floats.
                float end = t < 4 ? starts[t] + 16f : 30f;
                float uEnd = t < 4 ? 0.72f : Mathf.Lerp(0.52f, 0.72f, (30f - Positions[q].x) / (0.2f * 80f));
                Assert.AreEqual(starts[t], Positions[q].x, 1e-3f, "tile " + t);
                Assert.AreEqual(-25f, Positions[q].y, "tile " + t);
                Assert.AreEqual(end, Positions[q + 2].x, 1e-3f, "tile " + t);
                Assert.AreEqual(-20f, Positions[q + 2].y, "tile " + t);
                Assert.AreEqual(0.52f, Uvs[q].x, 1e-5f);
                Assert.AreEqual(0.5f, Uvs[q].y, 1e-5f);
                Assert.AreEqual(uEnd, Uvs[q + 2].x, 1e-5f);
                Assert.AreEqual(0.51f, Uvs[q + 2].y, 1e-5f);
            }
        }

        // An inner image under one source pixel tiles one unit at a time.
        [Test]
        public void ATinyInnerImageTilesWithWidthOne()
        {
            TiledWidget w = Sliced(2, 50);
            HideAll(w);
            w.centreRegion = RegionMode.Repeat;
            Build(w, Outer, Inner);
            Assert.AreEqual(new Vector3(-40f, -20f, 0f), Positions[8]);
            Assert.AreEqual(-39f, Positions[10].x, 1e-4f);
            Assert.AreEqual(-39f, Positions[12].x, 1e-4f, "the next tile starts where it ends");
        }
    }
}
