// The font asset: its replacement chain and the loops it refuses, fonts over
// engine fonts, the glyph sprite in an atlas, shader markers, and symbols.
using NUnit.Framework;
using QortaEngine;
using Object = QortaEngine.Object;

namespace UiKit.Tests
{
    [TestFixture]
    public class UIFontAssetTests
    {
        const string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        UIFontAsset a, b, c, d;
        UISpriteAtlas atlas;

        static string ShaderText(string name)
        {
            return "Shader \"" + name + "\" {\nProperties { _MainTex (\"Base\", 2D) = \"white\" {} }\nSubShader { Pass { ZWrite Off } }\n}\n";
        }

        [SetUp]
        public void Fonts()
        {
            QortaEngine.Tests.RenderTestCalls.UseFixedFunctionPasses();
            TextTestFonts.ResetSettings();
            a = TextTestFonts.NewFont("A", TextTestFonts.UniformTable());
            b = TextTestFonts.NewFont("B", TextTestFonts.UniformTable());
            c = TextTestFonts.NewFont("C", TextTestFonts.UniformTable());
            d = TextTestFonts.NewFont("D", TextTestFonts.UniformTable());
        }

        [TearDown]
        public void Drop()
        {
            TextTestFonts.ResetSettings();
            TextTestFonts.Destroy(a, b, c, d, atlas);
        }

        // A 64 × 64 atlas with a sprite "one" at (8, 16), 10 × 12, padded 1 left, 2 right, 3 top, and a plain "two".
        UISpriteAtlas NewAtlas(string shaderName)
        {
            atlas = new GameObject("Atlas").AddComponent<UISpriteAtlas>();
            Material m = new Material(ShaderText(shaderName));
            m.fixedNameTexture = new Texture2D(64, 64);
            atlas.atlasMaterial = m;
            Assert.IsTrue(atlas.texture, "the atlas has its texture");
            UISpriteData one = new UISpriteData();
            one.name = "one";
            one.SetSpriteRect(8, 16, 10, 12);
            one.paddingLeft = 1;
            one.paddingRight = 2;
            one.paddingTop = 3;
            UISpriteData two = new UISpriteData();
            two.name = "two";
            two.SetSpriteRect(0, 0, 4, 4);
            atlas.sprites.Add(one);
            atlas.sprites.Add(two);
            return atlas;
        }

        [Test]
        public void ALinkBackCutsTheOtherFontsLink()
        {
            a.replacement = b;
            b.replacement = a;
            Assert.IsNull(a.replacement);
            Assert.AreSame(a, b.replacement);
            Assert.AreSame(a, b.ChainEnd());
        }

        [Test]
        public void ALinkToItselfIsNone()
        {
            a.replacement = b;
            a.replacement = a;
            Assert.IsNull(a.replacement);
        }

        [Test]
        public void ALinkThatClosesALongerLoopIsRefusedAndTheOldLinkStays()
        {
            a.replacement = b;
            b.replacement = c;
            c.replacement = d;
            c.replacement = a;
            Assert.AreSame(d, c.replacement);
            Assert.AreSame(d, a.ChainEnd());
            Assert.IsTrue(a.FontReferences(d));
            Assert.IsFalse(d.FontReferences(a));
            // Every chained query and notification ends.
            a.MarkFontChanged();
            Assert.IsTrue(UIFontAsset.FontsRelated(a, d));
        }

        [Test]
        public void AForwarderActsOnTheLastFontOfItsChain()
        {
            a.replacement = b;
            Assert.IsFalse(a.isValid, "a link drops the forwarder's own glyphs");
            Assert.AreSame(b.glyphData, a.glyphData);
            a.textureWidth = 77;
            Assert.AreEqual(77, b.textureWidth);
        }

        [Test]
        public void AChainEndingInAnEngineFontTakesTheTargetsDefaultSize()
        {
            Font engine = QortaEngine.Tests.TestEngine.NewDynamicFont(kDejaVuSans, 16);
            b.dynamicFont = engine;
            b.size = 24;
            a.replacement = b;
            Assert.IsTrue(a.hasEngineFont);
            Assert.AreSame(engine, a.dynamicFont);
            Assert.AreEqual(24, a.size, "not the glyph table's 16");
            Assert.AreEqual(16, c.size, "a bitmap font's size is its table's");
            Object.DestroyImmediateDefault(engine);
        }

        [Test]
        public void TheGlyphSpriteGivesTheFontItsRectangleInTheAtlas()
        {
            c.atlas = NewAtlas("Test/Plain");
            c.spriteName = "two";
            Assert.AreSame(atlas.sprites[1], c.sprite);
            Assert.AreEqual(new Rect(0f, 60f / 64f, 4f / 64f, 4f / 64f), c.uvRect);
            Assert.AreSame(atlas.atlasMaterial, c.material);
            d.atlas = atlas;
            d.spriteName = "missing";
            Assert.IsNull(d.sprite);
            Assert.IsNull(d.spriteName, "a name that finds nothing is forgotten");
            Assert.AreEqual(new Rect(0f, 0f, 1f, 1f), d.uvRect);
        }

        [Test]
        public void ClearingTheAtlasKeepsItsMaterial()
        {
            c.atlas = NewAtlas("Test/Plain");
            c.atlas = null;
            Assert.AreSame(atlas.atlasMaterial, c.material);
        }

        [TestCase("Test/Plain", false, false)]
        [TestCase("Test/Premultiplied", true, false)]
        [TestCase("Test/Packed", false, true)]
        public void ShaderNamesTellHowTheTextureIsRead(string shader, bool premultiplied, bool packed)
        {
            Material m = new Material(ShaderText(shader));
            c.material = m;
            Assert.AreEqual(premultiplied, c.usesPremultipliedAlpha);
            Assert.AreEqual(packed, c.usesPackedGlyphChannels);
            c.atlas = NewAtlas(shader);
            Assert.IsFalse(c.usesPackedGlyphChannels, "an atlas is never packed");
            Assert.AreEqual(premultiplied, c.usesPremultipliedAlpha, "the atlas answers");
        }

        [Test]
        public void TheEarlierOfTwoMatchingSymbolsWins()
        {
            c.atlas = NewAtlas("Test/Plain");
            c.AddSymbol(":)x", "two");
            c.AddSymbol(":)", "one");
            c.AddSymbol(":(", "missing");
            c.AddSymbol(":)", "one");
            Assert.AreEqual(3, c.symbolList.Count, "a sequence is one symbol");
            Assert.AreEqual(":)x", c.MatchSymbolAt("a:)x", 1, 4).sequence);
            Assert.AreEqual(":)", c.MatchSymbolAt("a:)x", 1, 3).sequence, "the longer one does not fit before the end");
            Assert.IsNull(c.MatchSymbolAt("a:(x", 1, 4), "a symbol whose sprite is missing draws nothing");
            c.symbolList.Reverse();
            Assert.AreEqual(":)", c.MatchSymbolAt("a:)x", 1, 4).sequence);
            Assert.IsTrue(c.UsesSpriteName("one"));
            Assert.IsFalse(c.UsesSpriteName(""));
        }

        [Test]
        public void ASymbolPrintsAsOneQuadFromItsSprite()
        {
            c.atlas = NewAtlas("Test/Plain");
            c.AddSymbol(":)", "one");
            UiText.kitFont = c;
            UiText.parseCodes = true;
            UiText.symbolMode = UiSymbolMode.Plain;
            UiText.tintColor = new Color(1f, 0f, 0f, 0.5f);
            UiText.Update();
            Assert.IsTrue(UiText.symbolsActive);
            BetterList<Vector3> verts = new BetterList<Vector3>();
            BetterList<Vector2> uvs = new BetterList<Vector2>();
            BetterList<Color32> cols = new BetterList<Color32>();
            UiText.Print(":)a", verts, uvs, cols);
            Assert.AreEqual(8, verts.count);
            // Padding 1 left and 3 top, 10 × 12, advance 1 + 10 + 2.
            Assert.AreEqual(new Vector3(1f, -15f), verts[0]);
            Assert.AreEqual(new Vector3(11f, -3f), verts[2]);
            Assert.AreEqual(13f, verts[4].x);
            Assert.AreEqual(new Vector2(8f / 64f, 1f - 28f / 64f), uvs[0]);
            Assert.AreEqual(new Color32(255, 255, 255, 127), cols[0], "plain symbols are white with the text's alpha");
            Assert.AreEqual(new Vector2(23f, 16f), UiText.Measure(":)a"));
        }
    }
}
