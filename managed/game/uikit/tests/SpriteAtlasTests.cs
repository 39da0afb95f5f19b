// Sprite atlases built in code: lookups with duplicate names, the pixel size's
// range, name searches, the older format's conversion, refused cycles of
// replacement links, the premultiplied state of a first material; and the
// sprite widget's first sprite, trim-aware rectangle, pixel snap and
// smallest sliced width.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class SpriteAtlasTests : KitObjects
    {
        [Test]
        public void TheLaterOfTwoEqualNamesWins()
        {
            UISpriteData early = Sprite("button", 0, 0, 4, 4), late = Sprite("button", 4, 0, 4, 4);
            UISpriteAtlas atlas = Atlas("Atlas", 16, 16, early, Sprite("frame", 8, 0, 4, 4), late);
            Assert.AreSame(late, atlas.AtlasSpriteLookup("button"));
            Assert.AreSame(late, atlas.AtlasSpriteLookup("button"));
            Assert.IsNotNull(atlas.AtlasSpriteLookup("frame"));
            Assert.IsNull(atlas.AtlasSpriteLookup("missing"));
            Assert.IsNull(atlas.AtlasSpriteLookup(""));
        }

        [TestCase(10f, 4f)]
        [TestCase(0.1f, 0.25f)]
        [TestCase(2f, 2f)]
        [TestCase(float.NaN, 1f)]
        public void ThePixelSizeStaysWithinAQuarterAndFour(float wanted, float stored)
        {
            UISpriteAtlas atlas = Atlas("Atlas", 16, 16);
            var logged = TestEngine.Logged(() => atlas.chainPixelSize = wanted);
            Assert.AreEqual(stored, atlas.pixelSize);
            Assert.AreEqual(float.IsNaN(wanted) ? 1 : 0, logged.Count);
        }

        [TestCase("", new[] { "Red Button", "red frame", "Blue Button", "button" })]
        [TestCase("BUTTON", new[] { "button" })]
        [TestCase("button red", new[] { "Red Button" })]
        [TestCase("  red  ", new[] { "Red Button", "red frame" })]
        [TestCase("green", new string[0])]
        public void SpriteNamesFindTheWordsInAnyCase(string search, string[] names)
        {
            UISpriteAtlas atlas = Atlas("Atlas", 16, 16, Sprite("Red Button", 0, 0, 1, 1), Sprite("red frame", 0, 0, 1, 1),
                                        Sprite("Blue Button", 0, 0, 1, 1), Sprite("button", 0, 0, 1, 1), Sprite("", 0, 0, 1, 1));
            BetterList<string> found = atlas.SpriteNames(search);
            CollectionAssert.AreEqual(names, found.count == 0 ? new string[0] : found.ToArray());
        }

        [Test]
        public void SortingByNameUsesTheInvariantOrder()
        {
            UISpriteAtlas atlas = Atlas("Atlas", 16, 16, Sprite("b", 0, 0, 1, 1), Sprite("B", 0, 0, 1, 1), Sprite("a", 0, 0, 1, 1));
            atlas.SortSpritesByName();
            CollectionAssert.AreEqual(new[] { "a", "b", "B" }, atlas.SpriteNames().ToArray());
        }

        // The index built before the sort must not answer with the sprite now
        // at the remembered position; a damaged (missing) record sorts first.
        [Test]
        public void ALookupAfterSortingFindsTheSpriteOfThatName()
        {
            UISpriteData b = Sprite("b", 0, 0, 1, 1), a = Sprite("a", 1, 0, 1, 1);
            UISpriteAtlas atlas = Atlas("Atlas", 16, 16, b, a);
            Assert.AreSame(a, atlas.AtlasSpriteLookup("a"));
            atlas.SortSpritesByName();
            Assert.AreSame(a, atlas.AtlasSpriteLookup("a"));
            Assert.AreSame(b, atlas.AtlasSpriteLookup("b"));
            atlas.sprites.Insert(1, null);
            atlas.SortSpritesByName();
            CollectionAssert.AreEqual(new[] { null, a, b }, atlas.sprites);
            Assert.AreSame(b, atlas.AtlasSpriteLookup("b"));
        }

        // Texture coordinates grow upwards, pixels downwards.
        [TestCase(1, 0.5f, 0.5f, 0.25f, 0.25f, 128, 32, 64, 32)]
        [TestCase(0, 10f, 20f, 30.4f, 40.6f, 10, 20, 30, 41)]
        public void OlderRecordsBecomeSpritesOnFirstUse(int coordinates, float x, float y, float w, float h,
                                                        int px, int py, int pw, int ph)
        {
            UISpriteAtlas atlas = Atlas("Legacy", 256, 128);
            atlas.legacyCoordinates = coordinates;
            var old = new UILegacyAtlasSprite();
            old.name = "old";
            old.outer = new Rect(x, y, w, h);
            old.inner = old.outer;
            atlas.legacySprites.Add(old);
            UISpriteData s = atlas.AtlasSpriteLookup("old");
            Assert.AreEqual(new[] { px, py, pw, ph }, new[] { s.x, s.y, s.width, s.height });
            Assert.AreEqual(0, atlas.legacySprites.Count);
        }

        [Test]
        public void OlderRecordsKeepTheirBordersAndPaddings()
        {
            UISpriteAtlas atlas = Atlas("Legacy", 256, 128);
            var old = new UILegacyAtlasSprite();
            old.outer = new Rect(10f, 10f, 40f, 20f);
            old.inner = new Rect(13f, 12f, 30f, 14f);
            old.paddingLeft = 0.25f;
            old.paddingBottom = 0.5f;
            atlas.legacySprites.Add(old);
            UISpriteData s = atlas.spriteList[0];
            Assert.AreEqual(UiLiterals.DefaultLegacySpriteName, s.name);
            Assert.AreEqual(new[] { 3, 7, 2, 4 }, new[] { s.borderLeft, s.borderRight, s.borderTop, s.borderBottom });
            Assert.AreEqual(new[] { 10, 10 }, new[] { s.paddingLeft, s.paddingBottom });
        }

        // Every walk along the chain would otherwise go round for ever.
        [Test]
        public void ALinkThatClosesACycleIsRefusedAndTheOldLinkStays()
        {
            UISpriteAtlas a = Atlas("A", 4, 4), b = Atlas("B", 4, 4), c = Atlas("C", 4, 4, Sprite("end", 0, 0, 1, 1));
            UISpriteAtlas d = Atlas("D", 4, 4);
            a.replacement = b;
            b.replacement = c;
            c.replacement = d;
            var logged = TestEngine.Logged(() => c.replacement = a);
            Assert.AreSame(d, c.replacement);
            Assert.AreEqual(1, logged.Count);
            Assert.IsTrue(a.AtlasReferences(d));
            Assert.IsFalse(d.AtlasReferences(a));
            c.replacement = null;
            Assert.AreSame(c.sprites[0], a.AtlasSpriteLookup("end"));
        }

        // Stored data may hold a cycle the setter would refuse: the chained
        // members stop walking it, widgets on it refresh and draw nothing
        // wrong, and clearing one link breaks it.
        [Test]
        public void ACycleFromStoredDataEndsEveryWalk()
        {
            UISpriteAtlas a = Atlas("A", 4, 4, Sprite("a", 0, 0, 1, 1)), b = Atlas("B", 4, 4), c = Atlas("C", 4, 4);
            a.replacementAtlas = b;
            b.replacementAtlas = c;
            c.replacementAtlas = a;
            UIPanel panel = Add<UIPanel>("Panel");
            UISpriteWidget w = Attached<UISpriteWidget>(panel);
            w.atlas = b;
            TestEngine.Frames(1);
            Assert.IsTrue(a.AtlasReferences(c));
            Assert.IsFalse(a.AtlasReferences(Atlas("D", 4, 4)));
            Assert.IsNotNull(b.material);
            b.chainPixelSize = 2f;
            a.MarkAtlasChanged();
            TestEngine.Frames(1);
            c.replacement = null;
            Assert.AreSame(c, a.ChainEnd());
            Assert.AreSame(c, b.ChainEnd());
        }

        [Test]
        public void ALinkStraightBackIsClearedFirst()
        {
            UISpriteAtlas a = Atlas("A", 4, 4), b = Atlas("B", 4, 4);
            a.replacement = b;
            b.replacement = a;
            Assert.AreSame(a, b.replacement);
            Assert.IsNull(a.replacement);
            a.replacement = a;
            Assert.IsNull(a.replacement);
        }

        // The first material is as unknown as any later one.
        [TestCase("Kit/Unlit Premultiplied", true)]
        [TestCase("Kit/Unlit Plain", false)]
        public void AFirstMaterialIsAskedWhetherItIsPremultiplied(string shaderName, bool premultiplied)
        {
            UISpriteAtlas atlas = Add<UISpriteAtlas>("Atlas");
            atlas.material = Keep(new Material("Shader \"" + shaderName + "\" { SubShader { Pass { ZWrite Off } } }"));
            Assert.AreEqual(premultiplied, atlas.AtlasUsesPremultipliedAlpha());
        }

        [Test]
        public void AnAtlasGivesANamelessWidgetItsFirstSprite()
        {
            UISpriteAtlas atlas = Atlas("Atlas", 16, 16, Sprite("first", 0, 0, 2, 2), Sprite("second", 2, 0, 2, 2));
            UISpriteWidget w = Add<UISpriteWidget>("Sprite");
            w.atlas = atlas;
            Assert.AreEqual("first", w.spriteName);
            w.spriteName = "second";
            Assert.AreSame(atlas.sprites[1], w.ResolvedSprite());
            w.spriteName = "unknown";
            Assert.IsNull(w.ResolvedSprite());
            Assert.AreEqual("unknown", w.spriteName);
        }

        // A 31 x 21 sprite without trimmed margins, stretched over 62 x 42.
        [TestCase(MirrorMode.NoMirror, -31f, -21f, 29f, 19f)]
        [TestCase(MirrorMode.MirrorX, -29f, -21f, 31f, 19f)]
        public void AnOddSpriteIsDrawnOneTexelShortOnTheRightAndTop(MirrorMode mirror, float x0, float y0, float x1, float y1)
        {
            UISpriteWidget w = Add<UISpriteWidget>("Sprite");
            w.atlas = Atlas("Atlas", 64, 64, Sprite("odd", 0, 0, 31, 21));
            w.width = 62;
            w.height = 42;
            w.mirror = mirror;
            Assert.AreEqual(new Vector4(x0, y0, x1, y1), w.DrawnRectangle());
        }

        [TestCase(ImageLayout.SingleQuad, 0, 32, 20)]
        [TestCase(ImageLayout.NineSlice, 3, 100, 100)]
        [TestCase(ImageLayout.NineSlice, 0, 32, 20)]
        public void SnappingTakesTheSpritesSizeInEvenUnits(ImageLayout layout, int border, int width, int height)
        {
            UISpriteData s = Sprite("s", 0, 0, 31, 20);
            s.SetSpriteBorder(border, border, border, border);
            UISpriteWidget w = Add<UISpriteWidget>("Sprite");
            w.atlas = Atlas("Atlas", 64, 64, s);
            w.layout = layout;
            w.SnapToPixels();
            Assert.AreEqual(new[] { width, height }, new[] { w.width, w.height });
        }

        [Test]
        public void ASlicedSpriteKeepsRoomForBordersAndPaddings()
        {
            UISpriteData s = Sprite("s", 0, 0, 20, 20);
            s.SetSpriteBorder(5, 0, 6, 0);
            s.SetSpritePadding(1, 0, 2, 0);
            UISpriteWidget w = Add<UISpriteWidget>("Sprite");
            w.atlas = Atlas("Atlas", 64, 64, s);
            w.layout = ImageLayout.NineSlice;
            Assert.AreEqual(14, w.SmallestWidth());
            w.width = 3;
            Assert.AreEqual(14, w.width);
        }

        [Test]
        public void ASpriteFillsItsTextureRectangleFromTheTop()
        {
            UISpriteWidget w = Add<UISpriteWidget>("Sprite");
            w.atlas = Atlas("Atlas", 64, 32, Sprite("s", 16, 8, 32, 16));
            var positions = new BetterList<Vector3>();
            var uvs = new BetterList<Vector2>();
            var colors = new BetterList<Color32>();
            int listened = -1;
            w.fillListener = (widget, first, v, t, c) => listened = v.count - first;
            w.FillGeometry(positions, uvs, colors);
            Assert.AreEqual(4, listened);
            Assert.AreEqual(new Vector2(0.25f, 0.25f), uvs[0]);
            Assert.AreEqual(new Vector2(0.75f, 0.75f), uvs[2]);
        }
    }
}
