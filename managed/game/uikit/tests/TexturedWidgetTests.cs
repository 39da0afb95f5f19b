// Textured widgets: default settings, the reveal amount's clamp, the smallest
// sliced size, mirrored texture coordinates, the nine-slice cells (mirrored,
// with a hidden centre, without a border) and the vertex colour.
using NUnit.Framework;
using QortaEngine;

namespace UiKit.Tests
{
    // A textured widget whose border, premultiplied flag and combined alpha
    // the test chooses.
    public class BorderedWidget : TexturedWidget
    {
        public Vector4 border;
        public bool premultiplied;
        public override Vector4 borderInsets { get { return border; } set { } }
        public override bool UsesPremultipliedAlpha() { return premultiplied; }
        public void SetCombinedAlpha(float a) { combinedAlpha = a; }
    }

    [TestFixture]
    public class TexturedWidgetTests : KitObjects
    {
        static readonly Rect Outer = Rect.FromMinMax(0.5f, 0.5f, 0.75f, 0.75f);
        static readonly Rect Inner = Rect.FromMinMax(0.52f, 0.51f, 0.72f, 0.73f);

        // 100 x 50 about its centre: drawn from (-50, -25) to (50, 25).
        BorderedWidget Widget(ImageLayout layout, MirrorMode mirror = MirrorMode.NoMirror)
        {
            BorderedWidget w = Add<BorderedWidget>("Textured");
            w.height = 50;
            w.border = new Vector4(10f, 5f, 20f, 8f);
            w.layout = layout;
            w.mirror = mirror;
            return w;
        }

        internal static BetterList<Vector3> Positions = new BetterList<Vector3>();
        internal static BetterList<Vector2> Uvs = new BetterList<Vector2>();
        internal static BetterList<Color32> Colors = new BetterList<Color32>();

        static void Build(TexturedWidget w)
        {
            Positions.Clear();
            Uvs.Clear();
            Colors.Clear();
            w.BuildGeometry(Positions, Uvs, Colors, Outer, Inner);
        }

        [Test]
        public void ANewWidgetDrawsOneStretchedQuadOfTheSmallestSizeTwo()
        {
            BorderedWidget w = Add<BorderedWidget>("Textured");
            Assert.AreEqual(ImageLayout.SingleQuad, w.layout);
            Assert.AreEqual(RevealMode.Sweep360, w.revealMode);
            Assert.AreEqual(1f, w.revealAmount);
            Assert.AreEqual(RegionMode.Stretch, w.centreRegion);
            Assert.AreEqual(RegionMode.Stretch, w.topRegion);
            Assert.AreEqual(2, w.SmallestWidth());
            Assert.AreEqual(2, w.SmallestHeight());
        }

        [Test]
        public void TheRevealAmountIsClampedAndAnEqualOneChangesNothing()
        {
            BorderedWidget w = Add<BorderedWidget>("Textured");
            w.revealAmount = 1.7f;
            Assert.AreEqual(1f, w.revealAmount);
            w.rectChanged = false;
            w.revealAmount = 1f;
            Assert.IsFalse(w.rectChanged);
        }

        [TestCase(ImageLayout.NineSlice, 3f, 4f, 8)]
        [TestCase(ImageLayout.NineSlice, 0.2f, 0.2f, 2)]
        [TestCase(ImageLayout.PerRegion, 5f, 5f, 10)]
        [TestCase(ImageLayout.SingleQuad, 3f, 4f, 2)]
        public void SlicedLayoutsKeepRoomForBothBordersInEvenUnits(ImageLayout layout, float left, float right, int smallest)
        {
            BorderedWidget w = Widget(layout);
            w.border = new Vector4(left, 0f, right, 0f);
            Assert.AreEqual(smallest, w.SmallestWidth());
        }

        // Texture x at the left and right edges of one quad.
        [TestCase(MirrorMode.NoMirror, 0.5f, 0.75f, 0.5f, 0.75f)]
        [TestCase(MirrorMode.MirrorX, 0.75f, 0.5f, 0.5f, 0.75f)]
        [TestCase(MirrorMode.MirrorY, 0.5f, 0.75f, 0.75f, 0.5f)]
        [TestCase(MirrorMode.MirrorBoth, 0.75f, 0.5f, 0.75f, 0.5f)]
        public void ASingleQuadMirrorsItsTextureCoordinates(MirrorMode mirror, float uLeft, float uRight, float vBottom, float vTop)
        {
            Build(Widget(ImageLayout.SingleQuad, mirror));
            Assert.AreEqual(4, Positions.count);
            Assert.AreEqual(new Vector3(-50f, -25f, 0f), Positions[0]);
            Assert.AreEqual(new Vector3(50f, 25f, 0f), Positions[2]);
            Assert.AreEqual(new Vector2(uLeft, vBottom), Uvs[0]);
            Assert.AreEqual(new Vector2(uRight, vTop), Uvs[2]);
        }

        // The split positions and texture coordinates of the cells' corners.
        [TestCase(MirrorMode.NoMirror, new[] { -50f, -40f, 30f, 50f }, new[] { 0.5f, 0.52f, 0.72f, 0.75f },
                  new[] { -25f, -20f, 17f, 25f }, new[] { 0.5f, 0.51f, 0.73f, 0.75f })]
        [TestCase(MirrorMode.MirrorX, new[] { -50f, -30f, 40f, 50f }, new[] { 0.75f, 0.72f, 0.52f, 0.5f },
                  new[] { -25f, -20f, 17f, 25f }, new[] { 0.5f, 0.51f, 0.73f, 0.75f })]
        [TestCase(MirrorMode.MirrorBoth, new[] { -50f, -30f, 40f, 50f }, new[] { 0.75f, 0.72f, 0.52f, 0.5f },
                  new[] { -25f, -17f, 20f, 25f }, new[] { 0.75f, 0.73f, 0.51f, 0.5f })]
        public void NineSliceCellsGoColumnByColumnFromTheBottomLeft(MirrorMode mirror, float[] xs, float[] us, float[] ys, float[] vs)
        {
            Build(Widget(ImageLayout.NineSlice, mirror));
            Assert.AreEqual(36, Positions.count);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                {
                    int q = (i * 3 + j) * 4;
                    string cell = "cell " + i + ", " + j;
                    Assert.AreEqual(new Vector3(xs[i], ys[j], 0f), Positions[q], cell);
                    Assert.AreEqual(new Vector3(xs[i], ys[j + 1], 0f), Positions[q + 1], cell);
                    Assert.AreEqual(new Vector3(xs[i + 1], ys[j + 1], 0f), Positions[q + 2], cell);
                    Assert.AreEqual(new Vector3(xs[i + 1], ys[j], 0f), Positions[q + 3], cell);
                    Assert.AreEqual(new Vector2(us[i], vs[j]), Uvs[q], cell);
                    Assert.AreEqual(new Vector2(us[i + 1], vs[j + 1]), Uvs[q + 2], cell);
                }
        }

        [Test]
        public void AHiddenCentreLeavesEightCells()
        {
            BorderedWidget w = Widget(ImageLayout.NineSlice);
            w.centreRegion = RegionMode.Hidden;
            Build(w);
            Assert.AreEqual(32, Positions.count);
            Assert.AreEqual(new Vector3(-40f, 17f, 0f), Positions[16], "the centre column's top cell follows its bottom one");
        }

        [Test]
        public void NineSliceWithoutABorderIsTheSingleQuad()
        {
            BorderedWidget w = Widget(ImageLayout.NineSlice);
            w.border = Vector4.zero;
            Build(w);
            Vector3[] sliced = Positions.ToArray();
            w.layout = ImageLayout.SingleQuad;
            Build(w);
            CollectionAssert.AreEqual(Positions.ToArray(), sliced);
        }

        // A value outside the enumeration appends nothing but keeps the rectangles.
        [TestCase((ImageLayout)7)]
        public void LayoutsWithoutGeometryAppendNothing(ImageLayout layout)
        {
            BorderedWidget w = Widget(layout);
            Build(w);
            Assert.AreEqual(0, Positions.count);
            Assert.AreEqual(Outer, w.outerUv);
            Assert.AreEqual(Inner, w.innerUv);
        }

        [TestCase(true, 127, 63, 0, 127)]
        [TestCase(false, 255, 127, 0, 127)]
        public void TheVertexColourTakesTheCombinedAlpha(bool premultiplied, int r, int g, int b, int a)
        {
            BorderedWidget w = Widget(ImageLayout.SingleQuad);
            w.color = new Color(1f, 0.5f, 0f, 1f);
            w.premultiplied = premultiplied;
            w.SetCombinedAlpha(0.5f);
            Color32 c = w.VertexColor();
            Assert.AreEqual(new[] { r, g, b, a }, new int[] { c.r, c.g, c.b, c.a });
        }
    }
}
