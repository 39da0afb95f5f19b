// The text generator's public face: settings equality, layouts skipped when
// nothing changed, lists copied once per layout, preferred sizes, the settings
// a font without rendering on request cannot honour, the visible count and
// disposal. A native layout is seen by changing the font's glyphs after a
// layout: only a new layout shows the new advance.
using System;
using System.Collections.Generic;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class TextGeneratorTests
    {
        const string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

        static void SetGlyphAdvance(Font font, float advance)
        {
            var infos = new List<CharacterInfo>();
            foreach (char ch in "AB")
                infos.Add(new CharacterInfo { index = ch, uv = new Rect(0f, 0f, 0.5f, 0.5f), vert = new Rect(1f, -2f, 6f, -8f), width = advance });
            font.characterInfo = infos.ToArray();
        }

        static Font BlockFont()
        {
            Font font = new Font();
            SetGlyphAdvance(font, 10f);
            return font;
        }

        static TextGenerationSettings Settings(Font font)
        {
            return new TextGenerationSettings {
                font = font, color = Color.white, lineSpacing = 1f, extents = new Vector2(100f, 50f), pivot = new Vector2(0f, 1f)
            };
        }

        // The advance the generator's current native result was laid out with.
        static float LaidOutAdvance(TextGenerator generator)
        {
            return generator.GetCharactersArray()[0].characterWidth;
        }

        [Test]
        public void SettingsCompareByBytesNearlyEqualFloatsAndEveryFieldAlone()
        {
            Font font = BlockFont(), other = BlockFont();
            var cases = new List<KeyValuePair<string, Func<TextGenerationSettings, TextGenerationSettings>>>();
            var equal = new Dictionary<string, bool>();
            Action<string, bool, Func<TextGenerationSettings, TextGenerationSettings>> add = (name, same, change) => {
                cases.Add(new KeyValuePair<string, Func<TextGenerationSettings, TextGenerationSettings>>(name, change));
                equal[name] = same;
            };
            add("red 0.5 and 0.501: both 127", true, s => { s.color = new Color(0.5f, 1f, 1f, 1f); return s; });
            add("green above 1 clamps to 255", true, s => { s.color = new Color(0.501f, 1.5f, 1f, 1f); return s; });
            add("line spacing within the relative tolerance", true, s => { s.lineSpacing = 1.0000001f; return s; });
            add("extents within the relative tolerance", true, s => { s.extents = new Vector2(100.00001f, 50f); return s; });
            add("red 0.51: 130", false, s => { s.color = new Color(0.51f, 1f, 1f, 1f); return s; });
            add("alpha", false, s => { s.color = new Color(1f, 1f, 1f, 0.5f); return s; });
            add("font", false, s => { s.font = other; return s; });
            add("null font", false, s => { s.font = null; return s; });
            add("fontSize", false, s => { s.fontSize = 12; return s; });
            add("lineSpacing", false, s => { s.lineSpacing = 1.01f; return s; });
            add("richText", false, s => { s.richText = true; return s; });
            add("fontStyle", false, s => { s.fontStyle = TypefaceStyle.Italic; return s; });
            add("alignment", false, s => { s.alignment = 4; return s; });
            add("bestFit", false, s => { s.bestFit = true; return s; });
            add("bestFitMinSize", false, s => { s.bestFitMinSize = 1; return s; });
            add("bestFitMaxSize", false, s => { s.bestFitMaxSize = 1; return s; });
            add("updateBounds", false, s => { s.updateBounds = true; return s; });
            add("verticalWrapMode", false, s => { s.verticalWrapMode = 1; return s; });
            add("horizontalWrapMode", false, s => { s.horizontalWrapMode = 1; return s; });
            add("extents.x", false, s => { s.extents = new Vector2(101f, 50f); return s; });
            add("extents.y", false, s => { s.extents = new Vector2(100f, 51f); return s; });
            add("pivot.x", false, s => { s.pivot = new Vector2(0.5f, 1f); return s; });
            add("pivot.y", false, s => { s.pivot = new Vector2(0f, 0.5f); return s; });
            add("generateOutOfBounds", false, s => { s.generateOutOfBounds = true; return s; });

            TextGenerationSettings baseline = Settings(font);
            baseline.color = new Color(0.501f, 1f, 1f, 1f);
            foreach (var c in cases)
            {
                TextGenerationSettings changed = c.Value(baseline);
                Assert.AreEqual(equal[c.Key], baseline.Equals(changed), c.Key);
                Assert.AreEqual(equal[c.Key], changed.Equals(baseline), c.Key + ", the other way");
            }

            // A destroyed font compares equal to none, both ways.
            Font doomed = BlockFont();
            TextGenerationSettings withDoomed = Settings(doomed);
            Object.DestroyImmediateDefault(doomed);
            Assert.IsTrue(withDoomed.Equals(Settings(null)));
            Assert.IsTrue(Settings(null).Equals(withDoomed));
        }

        [Test]
        public void OnlyAChangeOfTextOrSettingsLaysOutAgain()
        {
            var cases = new[] {
                new { name = "same text, same settings", relaid = false, step = (Action<TextGenerator, TextGenerationSettings>)((g, s) => g.PopulateIfChanged("AB", s)) },
                new { name = "a colour giving the same bytes (alpha clamped)", relaid = false, step = (Action<TextGenerator, TextGenerationSettings>)((g, s) => {
                    s.color = new Color(1f, 1f, 1f, 2f); g.PopulateIfChanged("AB", s); }) },
                new { name = "other text", relaid = true, step = (Action<TextGenerator, TextGenerationSettings>)((g, s) => g.PopulateIfChanged("BA", s)) },
                new { name = "only generateOutOfBounds", relaid = true, step = (Action<TextGenerator, TextGenerationSettings>)((g, s) => {
                    s.generateOutOfBounds = true; g.PopulateIfChanged("AB", s); }) },
                new { name = "populate always", relaid = true, step = (Action<TextGenerator, TextGenerationSettings>)((g, s) => g.PopulateAlways("AB", s)) },
                new { name = "invalidated", relaid = true, step = (Action<TextGenerator, TextGenerationSettings>)((g, s) => {
                    g.Invalidate(); g.PopulateIfChanged("AB", s); }) },
            };
            foreach (var c in cases)
            {
                Font font = BlockFont();
                TextGenerationSettings settings = Settings(font);
                var generator = new TextGenerator();
                Assert.IsTrue(generator.PopulateIfChanged("AB", settings), c.name);
                SetGlyphAdvance(font, 20f);
                c.step(generator, settings);
                Assert.AreEqual(c.relaid ? 20f : 10f, LaidOutAdvance(generator), c.name);
                ((IDisposable)generator).Dispose();
            }
        }

        [Test]
        public void AnUnchangedPopulateAnswersTheLastValidity()
        {
            var generator = new TextGenerator();
            TextGenerationSettings none = Settings(null);
            Assert.IsFalse(generator.PopulateIfChanged("AB", none));
            Assert.IsFalse(generator.PopulateIfChanged("AB", none));
            Font font = BlockFont();
            Assert.IsTrue(generator.PopulateIfChanged("AB", Settings(font)));
            // The font destroyed since: it equals the null font, no new layout.
            Object.DestroyImmediateDefault(font);
            Assert.IsTrue(generator.PopulateIfChanged("AB", none));
            Assert.AreEqual(8, generator.vertexCount);
            ((IDisposable)generator).Dispose();
        }

        [Test]
        public void EachListIsCopiedOnceALayoutIntoTheSameListObject()
        {
            Font font = BlockFont();
            var generator = new TextGenerator();
            generator.PopulateIfChanged("AB", Settings(font));
            IList<UIVertex> verts = generator.verts;
            IList<UICharInfo> characters = generator.characters;
            IList<UILineInfo> lines = generator.lines;
            Assert.AreEqual(8, verts.Count);
            Assert.AreEqual(3, characters.Count);
            Assert.AreEqual(1, lines.Count);
            // Marks the lists: a second read that copied again would wipe them.
            UIVertex marked = verts[0];
            marked.position = new Vector3(999f, 0f, 0f);
            verts[0] = marked;
            characters[0] = new UICharInfo { characterWidth = 999f };
            lines[0] = new UILineInfo { height = 999 };
            Assert.AreEqual(999f, generator.verts[0].position.x);
            Assert.AreEqual(999f, generator.characters[0].characterWidth);
            Assert.AreEqual(999, generator.lines[0].height);
            // An unchanged populate keeps them; a new layout refills the same lists.
            generator.PopulateIfChanged("AB", Settings(font));
            Assert.AreEqual(999f, generator.verts[0].position.x);
            generator.PopulateIfChanged("A", Settings(font));
            Assert.AreSame(verts, generator.verts);
            Assert.AreSame(characters, generator.characters);
            Assert.AreSame(lines, generator.lines);
            Assert.AreEqual(4, verts.Count);
            Assert.AreEqual(generator.GetVerticesArray()[0].position, verts[0].position);
            Assert.AreEqual(10f, characters[0].characterWidth);
            Assert.AreNotEqual(999, lines[0].height);
            ((IDisposable)generator).Dispose();
        }

        [Test]
        public void ACallersListIsFilledAndANullListRefused()
        {
            var generator = new TextGenerator();
            generator.PopulateIfChanged("AB", Settings(BlockFont()));
            var vertices = new List<UIVertex>();
            generator.FillVertices(vertices);
            Assert.AreEqual(8, vertices.Count);
            var characters = new List<UICharInfo>();
            generator.FillCharacters(characters);
            Assert.AreEqual(3, characters.Count);
            var lines = new List<UILineInfo>();
            generator.FillLines(lines);
            Assert.AreEqual(1, lines.Count);
            Action[] calls = { () => generator.FillVertices(null), () => generator.FillCharacters(null), () => generator.FillLines(null) };
            foreach (Action call in calls)
                Assert.AreEqual("The results list cannot be null", Assert.Throws<ArgumentException>(() => call()).Message);
            ((IDisposable)generator).Dispose();
        }

        [Test]
        public void PreferredSizesKeepTheirLayoutAndTheCallersSettingsLayOutAgain()
        {
            Font font = BlockFont();
            var generator = new TextGenerator();
            TextGenerationSettings narrow = Settings(font);
            narrow.extents = new Vector2(15f, 5f); // room for one glyph a line
            Assert.AreEqual(20f, generator.PreferredWidth("AB", narrow), "one line, never wrapped");

            // The generator remembers the changed copy: the same preferred width
            // lays nothing out, the caller's own settings lay out again.
            SetGlyphAdvance(font, 20f);
            Assert.AreEqual(20f, generator.PreferredWidth("AB", narrow));
            generator.PopulateIfChanged("AB", narrow);
            Assert.AreEqual(20f, LaidOutAdvance(generator));
            Assert.AreEqual(15f, generator.rectExtents.width, "the caller's extents");

            SetGlyphAdvance(font, 10f);
            generator.PreferredHeight("AB", narrow);
            Assert.AreEqual(10f, LaidOutAdvance(generator), "the preferred height laid out");
            SetGlyphAdvance(font, 30f);
            generator.PopulateIfChanged("AB", narrow);
            Assert.AreEqual(30f, LaidOutAdvance(generator), "then the caller's settings lay out again");
            ((IDisposable)generator).Dispose();

            // The width lays out on one line; the height keeps the wrapping at the settings' width.
            SetGlyphAdvance(font, 10f);
            generator = new TextGenerator();
            generator.PreferredWidth("AB", narrow);
            Assert.AreEqual(1, generator.lineCount);
            Assert.AreEqual(generator.rectExtents.height, generator.PreferredHeight("AB", narrow));
            Assert.Greater(generator.lineCount, 1, "wrapped");
            Assert.AreEqual(15f, generator.rectExtents.width);
            ((IDisposable)generator).Dispose();
        }

        [Test]
        public void AFontWithoutRenderingOnRequestGetsTwoWarningsAndKeepsTheCallersSettings()
        {
            var warnings = new List<string>();
            Application.RegisterLogCallback((message, trace, type) => {
                if (type == LogType.Warning)
                    warnings.Add(message);
            });
            try
            {
                Font font = BlockFont();
                TextGenerationSettings settings = Settings(font);
                settings.fontSize = 12;
                settings.bestFit = true;
                settings.bestFitMinSize = 1;
                settings.bestFitMaxSize = 40;
                var generator = new TextGenerator();
                Assert.IsTrue(generator.PopulateIfChanged("AB", settings));
                Assert.AreEqual(2, warnings.Count);
                Assert.AreNotEqual(warnings[0], warnings[1]);
                Assert.AreEqual(0, generator.fontSizeUsedForBestFit, "laid out at the font's own size, no fitting");
                Assert.AreEqual(10f, LaidOutAdvance(generator), "unscaled");

                // The remembered settings are the caller's: the same call again lays nothing out.
                SetGlyphAdvance(font, 20f);
                Assert.IsTrue(generator.PopulateIfChanged("AB", settings));
                Assert.AreEqual(2, warnings.Count);
                Assert.AreEqual(10f, LaidOutAdvance(generator));

                // A style alone on no font: one warning.
                settings = Settings(null);
                settings.fontStyle = TypefaceStyle.Bold;
                Assert.IsFalse(generator.PopulateIfChanged("AB", settings));
                Assert.AreEqual(3, warnings.Count);
                ((IDisposable)generator).Dispose();

                // A dynamic font takes size, style and best fit as they are.
                Font dynamicFont = TestEngine.NewDynamicFont(kDejaVuSans, 16);
                settings = Settings(dynamicFont);
                settings.fontSize = 12;
                settings.fontStyle = TypefaceStyle.Bold;
                settings.bestFit = true;
                settings.bestFitMinSize = 1;
                settings.bestFitMaxSize = 12;
                generator = new TextGenerator();
                Assert.IsTrue(generator.PopulateIfChanged("AB", settings));
                Assert.AreEqual(3, warnings.Count);
                Assert.AreEqual(12, generator.fontSizeUsedForBestFit);
                ((IDisposable)generator).Dispose();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
        }

        [Test]
        public void TheVisibleCountIsTheDrawnCharactersNeverNegative()
        {
            Font font = BlockFont();
            var generator = new TextGenerator();
            Assert.AreEqual(0, generator.visibleCharacterCount, "nothing laid out");
            var cases = new[] {
                new { text = "", font = font, visible = 0 },
                new { text = (string)null, font = font, visible = 0 },
                new { text = "AB", font = (Font)null, visible = 0 }, // no vertices
                new { text = "AB", font = font, visible = 2 },
                new { text = "ABBA", font = font, visible = 4 },
            };
            foreach (var c in cases)
            {
                generator.PopulateIfChanged(c.text, Settings(c.font));
                Assert.AreEqual(c.visible, generator.visibleCharacterCount, "'" + c.text + "'");
            }
            ((IDisposable)generator).Dispose();
        }

        [Test]
        public void DisposingTwiceFreesOnceAndLeavesTheGeneratorRefusingCalls()
        {
            var generator = new TextGenerator(0);
            generator.PopulateIfChanged("AB", Settings(BlockFont()));
            ((IDisposable)generator).Dispose();
            ((IDisposable)generator).Dispose();
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { int unused = generator.vertexCount; }).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => generator.PopulateAlways("A", Settings(null))).Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => generator.PopulateIfChanged("A", Settings(null))).Message,
                "a populate that raised is not remembered as done");
            // The finalizer's dispose after an explicit one finds nothing to free.
            generator = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        [Test]
        public void ANegativeCapacityIsRefused()
        {
            Assert.Throws<ArgumentOutOfRangeException>(() => new TextGenerator(-1));
        }
    }
}
