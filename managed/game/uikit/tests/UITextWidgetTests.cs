// The text label over the uniform table (glyphs 10 wide on a 16 pixel line)
// and DejaVu Sans as an engine font: the shrink search, sharp dynamic text,
// growing sizes, effect copies, pivot alignment, the rebuild handler held
// for a font's labels, caret moves, words and links, and the refresh that
// font and atlas changes bring.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class UITextWidgetTests : KitObjects
    {
        const string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        BitmapFontData table;
        UIFontAsset font;

        [SetUp]
        public void UniformFont()
        {
            TextTestFonts.ResetSettings();
            table = TextTestFonts.UniformTable();
            font = Keep(new GameObject("Uniform")).AddComponent<UIFontAsset>();
            font.glyphData = table;
        }

        [TearDown]
        public void Settings() { TextTestFonts.ResetSettings(); }

        UITextWidget Label(string text, int w, int h)
        {
            UITextWidget label = Add<UITextWidget>("Label");
            label.fontAsset = font;
            label.storedPivot = WidgetPivot.TopLeft;
            label.width = w;
            label.height = h;
            label.sourceText = text;
            return label;
        }

        static string ShaderText(string name)
        {
            return "Shader \"" + name + "\" {\nProperties { _MainTex (\"Base\", 2D) = \"white\" {} }\nSubShader { Pass { ZWrite Off } }\n}\n";
        }

        struct Printed
        {
            public BetterList<Vector3> v;
            public BetterList<Vector2> uv;
            public BetterList<Color32> c;
        }

        static Printed Fill(UITextWidget label)
        {
            Printed p = new Printed { v = new BetterList<Vector3>(), uv = new BetterList<Vector2>(), c = new BetterList<Color32>() };
            label.FillGeometry(p.v, p.uv, p.c);
            return p;
        }

        // Twelve glyphs are 120 wide at full size; the box is 100. Sizes go
        // down two at a time, so a 16 start fits at 12 (13 would have fitted)
        // and a 15 start at 11; text that never fits keeps the last try's scale.
        [TestCase(16, "abcdefghijkl", 100, 12f / 16f)]
        [TestCase(15, "abcdefghijkl", 100, 11f / 15f)]
        [TestCase(16, "abcdefghij", 1, 2f / 16f)]
        [TestCase(15, "abcdefghij", 1, 1f / 15f)]
        public void ScaleDownTriesEverySecondSizeAndKeepsTheLast(int tableSize, string text, int boxWidth, float scale)
        {
            table.size = tableSize;
            UITextWidget label = Label(text, boxWidth, 20);
            label.requestedSize = tableSize;
            // A line limit on a shrinking label snaps it to its text first.
            label.lineLimit = 1;
            label.width = boxWidth;
            label.height = 20;
            Assert.IsNotNull(label.layoutText);
            Assert.AreEqual(scale, label.fitScale, 1e-6f);
            Assert.AreEqual(tableSize, label.effectiveSize, "a bitmap font scales, it is not drawn at another size");
        }

        // With sharpScaling 1 a dynamic font scales its 16 pixel glyphs; with
        // 2 it renders them at the size the search reached.
        [TestCase(1)]
        [TestCase(2)]
        public void SharpScalingRendersADynamicFontAtTheFittedSize(int sharpScaling)
        {
            Font engine = Keep(TestEngine.NewDynamicFont(kDejaVuSans, 16));
            UITextWidget label = Add<UITextWidget>("Label");
            label.storedPivot = WidgetPivot.TopLeft;
            label.sharpScaling = sharpScaling;
            label.dynamicFont = engine;
            label.lineLimit = 1;
            label.width = 60;
            label.height = 40;
            label.sourceText = "Qorta Qorta";
            Assert.AreNotEqual(string.Empty, label.layoutText);
            if (sharpScaling == 2)
            {
                Assert.AreEqual(1f, label.fitScale);
                Assert.Less(label.effectiveSize, 16);
                Assert.AreEqual(0, label.effectiveSize % 2, "sizes 16, 14, ... were tried");
            }
            else
            {
                Assert.AreEqual(16, label.effectiveSize);
                Assert.Less(label.fitScale, 1f);
                float size = label.fitScale * 16f;
                Assert.AreEqual(Mathf.Round(size), size, 1e-4f, "the scale is a tried size over 16");
                Assert.AreEqual(0, Mathf.RoundToInt(size) % 2);
            }
            Assert.LessOrEqual(Mathf.RoundToInt(label.measuredSize.x), 60);
        }

        // 'W' advances 187 at scale 2 / 10 = 0.2 on lines (10 + 93) × 0.2 high:
        // 37.4 × 20.6, rounded and made even; an advance of 5 measures 1 wide,
        // below the smallest width.
        [TestCase(187, TextOverflowMode.GrowBoth, 38, 22)]
        [TestCase(5, TextOverflowMode.GrowBoth, 2, 22)]
        [TestCase(187, TextOverflowMode.GrowHeight, 300, 22)]
        public void GrowingLabelsTakeTheirMeasuredSizeMadeEven(int advance, TextOverflowMode mode, int w, int h)
        {
            table.size = 10;
            table.GetGlyph('W').advance = advance;
            UITextWidget label = Label("W", 300, 300);
            label.requestedSize = 2;
            label.lineGap = 93;
            label.overflowMode = mode;
            Assert.AreEqual(advance * 0.2f, label.measuredSize.x, 1e-4f);
            Assert.AreEqual(20.6f, label.measuredSize.y, 1e-4f);
            Assert.AreEqual(w, label.width);
            Assert.AreEqual(h, label.height);
        }

        // "ab" is two quads. Outlines copy the text four times, a shadow once;
        // a font packed into colour channels gets no copies.
        [TestCase(TextEffectKind.NoEffect, "Test/Plain", 1)]
        [TestCase(TextEffectKind.DropShadow, "Test/Plain", 2)]
        [TestCase(TextEffectKind.FourWayOutline, "Test/Plain", 5)]
        [TestCase(TextEffectKind.FourWayOutline, "Test/Packed Glyphs", 1)]
        public void EffectsAddBlocksOfTheTextDrawnBeneathIt(TextEffectKind kind, string shader, int blocks)
        {
            RenderTestCalls.UseFixedFunctionPasses();
            font.material = Keep(new Material(ShaderText(shader)));
            UITextWidget label = Label("ab", 100, 100);
            label.effectKind = kind;
            label.effectOffset = new Vector2(1f, 2f);
            label.effectTint = new Color(1f, 0f, 0f, 1f);
            Printed p = Fill(label);
            Assert.AreEqual(8 * blocks, p.v.count);
            Assert.AreEqual(p.v.count, p.uv.count);
            Assert.AreEqual(p.v.count, p.c.count);
            int text = 8 * (blocks - 1);
            Assert.AreEqual(new Color32(255, 255, 255, 255), p.c[text], "the text is the last block");
            Vector2[] shifts = { new Vector2(1f, -2f), new Vector2(-1f, 2f), new Vector2(1f, 2f), new Vector2(-1f, -2f) };
            for (int b = 0; b < blocks - 1; ++b)
                for (int i = 0; i < 8; ++i)
                {
                    Vector3 d = p.v[8 * b + i] - p.v[text + i];
                    Assert.AreEqual(shifts[b], new Vector2(d.x, d.y), "block " + b);
                    Assert.AreEqual(new Color32(255, 0, 0, 255), p.c[8 * b + i], "block " + b);
                }
        }

        // Text at half alpha under a half-transparent red shadow: the shadow
        // takes a quarter alpha, premultiplied once for a premultiplied font.
        [TestCase("Test/Plain", 255, 64)]
        [TestCase("Test/Premultiplied", 64, 64)]
        public void AShadowUnderPartlyTransparentTextTakesItsShareOfTheAlpha(string shader, int red, int alpha)
        {
            RenderTestCalls.UseFixedFunctionPasses();
            font.material = Keep(new Material(ShaderText(shader)));
            UITextWidget label = Label("[80]ab", 100, 100);
            label.effectKind = TextEffectKind.DropShadow;
            label.effectTint = new Color(1f, 0f, 0f, 0.5f);
            Printed p = Fill(label);
            Assert.AreEqual(16, p.c.count);
            Assert.AreEqual(128, p.c[8].a, "the text at the code's alpha");
            Color32 shadow = p.c[0];
            Assert.AreEqual(red, shadow.r, 1);
            Assert.AreEqual(0, shadow.g);
            Assert.AreEqual(alpha, shadow.a, 1);
        }

        // A table stored with size 0 gives the label no size to lay out at,
        // and no scale: the tail that fits is measured at the stored advances.
        [Test]
        public void ATableOfSizeZeroLaysOutNothingAndScalesByOne()
        {
            table.size = 0;
            UITextWidget label = Label("ab", 100, 100);
            Assert.AreEqual(string.Empty, label.layoutText);
            Assert.AreEqual(0, Fill(label).v.count);
            Assert.AreEqual(0, label.FirstVisibleCharacter("ab"), "20 of 100 fit");
            Assert.AreEqual(2, label.FirstVisibleCharacter(new string('a', 12)), "ten of twelve fit");
        }

        // A stored table size or older scale beyond the font sizes a label
        // takes is clamped to 256, so the shrink search tries at most 128 sizes.
        [TestCase(int.MinValue, false, 0f)]
        [TestCase(100000, false, 0f)]
        [TestCase(16, true, float.NegativeInfinity)]
        [TestCase(16, true, -3e9f)]
        [TestCase(16, true, 3e9f)]
        public void StoredSizesBeyondTheLargestFontSizeAreClamped(int tableSize, bool legacy, float legacyScale)
        {
            table.size = tableSize;
            UITextWidget label = Label("abcdefghijkl", 100, 100);
            if (legacy)
            {
                label.transform.localScale = new Vector3(legacyScale, 1f, 1f);
                label.UpgradeStoredLayout();
            }
            else
                Assert.IsNotNull(label.layoutText);
            Assert.AreEqual(256, label.effectiveSize);
        }

        // "ab" is 20 wide in a 100 wide box: right-aligned it ends at the
        // right edge, centred it sits 40 in; the pivot then moves the block.
        [TestCase(WidgetPivot.Right, UiTextAlignment.Right, -20f, 0f)]
        [TestCase(WidgetPivot.Bottom, UiTextAlignment.Centre, -10f, 10f)]
        [TestCase(WidgetPivot.TopLeft, UiTextAlignment.Left, 0f, 20f)]
        [TestCase(WidgetPivot.BottomRight, UiTextAlignment.Right, -20f, 0f)]
        public void FromPivotAlignsByThePivotsColumn(WidgetPivot pivot, UiTextAlignment alignment, float left, float right)
        {
            UITextWidget label = Label("ab", 100, 100);
            label.storedPivot = pivot;
            Assert.AreEqual(alignment, label.ResolvedAlignment());
            Printed p = Fill(label);
            Assert.AreEqual(left, p.v[0].x);
            Assert.AreEqual(right, p.v[p.v.count - 1].x);
        }

        [Test]
        public void AFontKeepsItsRebuildHandlerUntilItsLastLabelIsDisabled()
        {
            Font engine = Keep(TestEngine.NewDynamicFont(kDejaVuSans, 16));
            UITextWidget first = Add<UITextWidget>("First");
            UITextWidget second = Add<UITextWidget>("Second");
            first.dynamicFont = engine;
            second.dynamicFont = engine;
            TestEngine.Frames(1);
            Assert.AreEqual(2, UITextWidget.fontUseCounts[engine]);
            Assert.IsNotNull(engine.textureRebuiltHandler);
            first.enabled = false;
            Assert.AreEqual(1, UITextWidget.fontUseCounts[engine]);
            Assert.IsNotNull(engine.textureRebuiltHandler, "the second label still draws with the font");
            second.enabled = false;
            Assert.IsFalse(UITextWidget.fontUseCounts.ContainsKey(engine));
            Assert.IsNull(engine.textureRebuiltHandler);
            second.enabled = true;
            Assert.AreEqual(1, UITextWidget.fontUseCounts[engine]);
            Assert.IsNotNull(engine.textureRebuiltHandler);
        }

        [Test]
        public void ARebuiltFontTextureRedrawsItsLabels()
        {
            Font engine = Keep(TestEngine.NewDynamicFont(kDejaVuSans, 16));
            UITextWidget label = Add<UITextWidget>("Label");
            label.dynamicFont = engine;
            label.sourceText = "Qorta";
            TestEngine.Frames(1);
            Assert.AreEqual("Qorta", label.layoutText);
            label.rectChanged = false;
            engine.textureRebuiltHandler();
            Assert.IsTrue(label.rectChanged);
        }

        // A started label given a font asset over an engine font, or whose
        // asset changes its engine font, holds the handler of the font it draws with.
        [Test]
        public void ALabelHoldsTheRebuildHandlerOfItsAssetsEngineFont()
        {
            Font engine = Keep(TestEngine.NewDynamicFont(kDejaVuSans, 16));
            Font other = Keep(TestEngine.NewDynamicFont(kDejaVuSans, 16));
            UIFontAsset wrapper = Keep(new GameObject("Wrapper")).AddComponent<UIFontAsset>();
            wrapper.dynamicFont = engine;
            UITextWidget label = Label("ab", 100, 100);
            TestEngine.Frames(1);
            label.fontAsset = wrapper;
            Assert.AreEqual(1, UITextWidget.fontUseCounts[engine]);
            label.rectChanged = false;
            engine.textureRebuiltHandler();
            Assert.IsTrue(label.rectChanged, "the rebuilt texture redraws the label");
            wrapper.dynamicFont = other;
            Assert.IsFalse(UITextWidget.fontUseCounts.ContainsKey(engine));
            Assert.IsNull(engine.textureRebuiltHandler);
            Assert.AreEqual(1, UITextWidget.fontUseCounts[other]);
            label.enabled = false;
            Assert.IsFalse(UITextWidget.fontUseCounts.ContainsKey(other));
            label.fontAsset = font;
            label.fontAsset = wrapper;
            Assert.IsFalse(UITextWidget.fontUseCounts.ContainsKey(other), "a disabled label holds no handler");
        }

        // "ab cd" wraps into "ab" over "cd" in a 25 wide box: stops 0, 1, 2 on
        // the first line and 3, 4, 5 on the second.
        [TestCase(1, UITextWidget.KeyUpArrow, 0)]
        [TestCase(1, UITextWidget.KeyDownArrow, 4)]
        [TestCase(2, UITextWidget.KeyDownArrow, 5)]
        [TestCase(4, UITextWidget.KeyUpArrow, 1)]
        [TestCase(4, UITextWidget.KeyHome, 3)]
        [TestCase(4, UITextWidget.KeyEnd, 5)]
        [TestCase(5, UITextWidget.KeyEnd, 5)]
        [TestCase(4, UITextWidget.KeyDownArrow, 5)]
        [TestCase(0, UITextWidget.KeyHome, 0)]
        [TestCase(1, 100, 1)]
        public void TheCaretMovesByLinesAndToLineEnds(int current, int key, int expected)
        {
            UITextWidget label = Label("ab cd", 25, 100);
            Assert.AreEqual("ab\ncd", label.layoutText);
            Assert.AreEqual(expected, label.MoveCaretIndex(current, key));
        }

        [TestCase("ab cd", 3, "cd")]
        [TestCase("ab cd", 0, "ab")]
        [TestCase("ab cd", 2, null)]
        [TestCase("ab cd", 5, null)]
        [TestCase("ab cd", -1, null)]
        [TestCase("[ff0000]ab[-] cd", 9, "ab")]
        public void AWordIsTheTextBetweenSpacesWithoutCodes(string text, int index, string word)
        {
            UITextWidget label = Label(text, 100, 100);
            Assert.AreEqual(word, label.WordAt(index));
        }

        // A link's target is what its start names; text after its end is in no link.
        [TestCase(13, "abc")]
        [TestCase(1, null)]
        [TestCase(24, null)]
        [TestCase(6, null)]
        public void ALinkAnswersItsTargetInsideItsText(int index, string target)
        {
            UITextWidget label = Label("go [url=abc]here[/url] now", 200, 100);
            Assert.AreEqual(target, label.LinkAt(index));
        }

        [Test]
        public void TheCharacterUnderAPointIsTheNearestStop()
        {
            UITextWidget label = Label("ab cd", 25, 100);
            Assert.AreEqual(4, label.CharacterIndexAt(new Vector2(11f, -20f)));
            Assert.AreEqual(0, label.CharacterIndexAt(new Vector2(-50f, 0f)));
            Assert.AreEqual("cd", label.WordAt(new Vector2(11f, -20f)));
        }

        // A change of the label's own font, or of the atlas that font draws
        // from, makes the label lay out again; other fonts and atlases do not.
        [TestCase("font", true)]
        [TestCase("other font", false)]
        [TestCase("atlas", true)]
        [TestCase("other atlas", false)]
        public void FontAndAtlasChangesRefreshTheirLabels(string changed, bool refreshed)
        {
            UISpriteAtlas atlas = Atlas("Glyphs", 64, 64, Sprite("glyphs", 0, 0, 64, 64));
            UISpriteAtlas otherAtlas = Atlas("Other", 64, 64, Sprite("other", 0, 0, 64, 64));
            UIFontAsset otherFont = Keep(new GameObject("Other font")).AddComponent<UIFontAsset>();
            otherFont.glyphData = TextTestFonts.UniformTable();
            font.atlas = atlas;
            UITextWidget label = Label("ab", 100, 100);
            Assert.AreEqual("ab", label.layoutText);
            label.rectChanged = false;
            switch (changed)
            {
                case "font": font.MarkFontChanged(); break;
                case "other font": otherFont.MarkFontChanged(); break;
                case "atlas": atlas.MarkAtlasChanged(); break;
                default: otherAtlas.MarkAtlasChanged(); break;
            }
            Assert.AreEqual(refreshed, label.rectChanged);
            Assert.AreSame(font, label.fontAsset);
        }

        [Test]
        public void SettersIgnoreUnchangedValuesAndClampSizes()
        {
            UITextWidget label = Label("ab", 100, 100);
            Assert.AreEqual("ab", label.layoutText);
            label.rectChanged = false;
            label.sourceText = "ab";
            Assert.IsFalse(label.rectChanged, "the same text again");
            label.sourceText = null;
            Assert.AreEqual(string.Empty, label.sourceText);
            label.sourceText = null;
            label.requestedSize = 300;
            Assert.AreEqual(256, label.requestedSize);
            label.requestedSize = -3;
            Assert.AreEqual(0, label.requestedSize);
            label.lineLimit = -1;
            Assert.AreEqual(0, label.lineLimit);
        }
    }
}
