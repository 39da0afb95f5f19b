// Widgets and panels stored in a serialized file and loaded back, as a game
// loads its scenes: what they look like (colour, pivot, size, depth, drawing
// settings, sprite, anchors, clipping) comes back; the links and caches of
// the running object do not travel with it.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class StoredWidgetTests : KitObjects
    {
        T Loaded<T>(Component made, params Object[] assets) where T : Component
        {
            GameObject loaded = Keep(TestEngine.StoredAndLoaded(made.gameObject, assets, new Object[0]));
            Assert.IsNotNull(loaded);
            T found = loaded.GetComponent<T>();
            Assert.IsNotNull(found);
            Assert.AreNotSame(made, found);
            return found;
        }

        // Every value differs from the defaults of a new widget.
        static void Dress(UIWidget w)
        {
            w.color = new Color(0.25f, 0.5f, 0.75f, 0.5f);
            w.pivot = WidgetPivot.BottomRight;
            w.width = 64;
            w.height = 30;
            w.depth = 7;
            w.drawnPart = new Vector4(0.25f, 0f, 1f, 0.5f);
        }

        static void AssertDressed(UIWidget w)
        {
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 0.5f), w.color);
            Assert.AreEqual(WidgetPivot.BottomRight, w.pivot);
            Assert.AreEqual(new[] { 64, 30, 7 }, new[] { w.width, w.height, w.depth });
            Assert.AreEqual(new Vector4(0.25f, 0f, 1f, 0.5f), w.drawnPart);
        }

        [Test]
        public void AStoredSpriteKeepsItsLookItsSpriteAndItsAnchors()
        {
            GameObject go = Make("Stored Sprite");
            UISpriteAtlas atlas = go.AddComponent<UISpriteAtlas>();
            atlas.sprites.Add(Sprite("first", 0, 0, 8, 8));
            atlas.sprites.Add(Sprite("button", 8, 0, 16, 8));
            UISpriteWidget made = go.AddComponent<UISpriteWidget>();
            Dress(made);
            made.atlas = atlas;
            made.spriteName = "button";
            made.layout = ImageLayout.Reveal;
            made.revealMode = RevealMode.AlongY;
            made.revealAmount = 0.5f;
            made.revealReversed = true;
            made.mirror = MirrorMode.MirrorX;
            made.leftEdge.Assign(go.transform, 0.5f, 3f);
            made.topEdge.Assign(0.25f, -4f);

            UISpriteWidget loaded = Loaded<UISpriteWidget>(made);
            AssertDressed(loaded);
            Assert.AreSame(loaded.FindComponentTyped<UISpriteAtlas>(), loaded.atlas);
            Assert.AreEqual("button", loaded.spriteName);
            Assert.AreEqual(new object[] { ImageLayout.Reveal, RevealMode.AlongY, 0.5f, true, MirrorMode.MirrorX },
                            new object[] { loaded.layout, loaded.revealMode, loaded.revealAmount, loaded.revealReversed, loaded.mirror });
            Assert.AreSame(loaded.transform, loaded.leftEdge.followed);
            Assert.AreEqual(new object[] { 0.5f, 3, null, 0.25f, -4 },
                            new object[] { loaded.leftEdge.fraction, loaded.leftEdge.pixels, loaded.topEdge.followed,
                                           loaded.topEdge.fraction, loaded.topEdge.pixels });
            Assert.AreEqual(new[] { 1f, 0f }, new[] { loaded.rightEdge.fraction, loaded.bottomEdge.fraction });
        }

        [Test]
        public void AStoredLabelKeepsTheWidgetsLook()
        {
            UITextWidget made = Add<UITextWidget>("Stored Label");
            Dress(made);
            made.sourceText = "kept";
            UITextWidget loaded = Loaded<UITextWidget>(made);
            AssertDressed(loaded);
            Assert.AreEqual("kept", loaded.sourceText);
        }

        // Damaged stored sizes come back in the range the size setters keep.
        [TestCase(-5, 0, 2, 2)]
        [TestCase(int.MaxValue, 7, 100000, 7)]
        public void AStoredSizeOutOfRangeIsBroughtIntoRange(int width, int height, int keptWidth, int keptHeight)
        {
            UIWidget made = Add<UIWidget>("Damaged Size");
            var fields = typeof(UIWidget);
            var flags = System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic;
            fields.GetField("mWidth", flags).SetValue(made, width);
            fields.GetField("mHeight", flags).SetValue(made, height);
            UIWidget loaded = Loaded<UIWidget>(made);
            Assert.AreEqual(new[] { keptWidth, keptHeight }, new[] { loaded.width, loaded.height });
        }

        // Damaged stored panel values come back as the setters would leave
        // them: no number takes the new panel's value, an alpha is clamped.
        [TestCase("mAlpha", float.NaN)]
        [TestCase("mAlpha", 7f)]
        [TestCase("mClipRect", float.NaN)]
        [TestCase("mClipRect", float.PositiveInfinity)]
        [TestCase("mClipFeather", float.NaN)]
        [TestCase("mClipShift", float.NegativeInfinity)]
        public void AStoredPanelValueThatIsNoNumberIsNotKept(string field, float damage)
        {
            UIPanel made = Add<UIPanel>("Damaged Panel");
            var info = typeof(UIPanel).GetField(field, System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            object value = info.GetValue(made);
            if (value is float)
                value = damage;
            else if (value is Vector4)
                value = new Vector4(1f, 2f, damage, 4f);
            else
                value = new Vector2(damage, 1f);
            info.SetValue(made, value);
            UIPanel loaded = Loaded<UIPanel>(made);
            Assert.AreEqual(new object[] { 1f, new Vector4(0f, 0f, 300f, 200f), new Vector2(4f, 4f), Vector2.zero },
                            new object[] { loaded.alpha, loaded.clipRect, loaded.clipFeather, loaded.clipShift });
        }

        [Test]
        public void AStoredPanelKeepsItsAlphaClippingOrderAndShift()
        {
            UIPanel made = Add<UIPanel>("Stored Panel");
            made.alpha = 0.5f;
            made.clipMode = PanelClipMode.Soft;
            made.SetClipRect(10f, 20f, 300f, 120f);
            made.clipFeather = new Vector2(8f, 6f);
            made.depth = 3;
            made.sortingOrder = 2;
            made.clipShift = new Vector2(5f, -5f);

            UIPanel loaded = Loaded<UIPanel>(made);
            Assert.AreEqual(new object[] { 0.5f, PanelClipMode.Soft, new Vector4(10f, 20f, 300f, 120f), new Vector2(8f, 6f), 3, 2, new Vector2(5f, -5f) },
                            new object[] { loaded.alpha, loaded.clipMode, loaded.clipRect, loaded.clipFeather, loaded.depth,
                                           loaded.sortingOrder, loaded.clipShift });
        }
    }
}
