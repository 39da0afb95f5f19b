// The GUI and text bindings from scripts: fonts and their characters, the
// text generator's record (its internal calls reached through reflection),
// styles, style states, rect offsets and GUI events
// with the input-event queue.
using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class FontBindingTests
    {
        const string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

        [Test]
        public void MaxVerticesForTextIsFourACharacterAndFourMore()
        {
            object[][] cases = { new object[] { "", 4 }, new object[] { "0123456789", 44 }, new object[] { "\u00e9\u4e2d", 12 } };
            foreach (object[] c in cases)
                Assert.AreEqual((int)c[1], Font.MaxVerticesForText((string)c[0]), (string)c[0]);
        }

        [Test]
        public void TheRebuiltHandlerIsAddedRemovedAndInvokedByTheEngineName()
        {
            Font font = new Font("handlers");
            MethodInfo invoke = typeof(Font).GetMethod("InvokeTextureRebuilt_Internal", BindingFlags.NonPublic | BindingFlags.Instance);
            invoke.Invoke(font, null); // none: nothing happens
            int calls = 0;
            Font.TextureRebuiltHandler handler = () => ++calls;
            font.textureRebuilt += handler;
            invoke.Invoke(font, null);
            Assert.AreEqual(1, calls);
            font.textureRebuilt -= handler;
            invoke.Invoke(font, null);
            Assert.AreEqual(1, calls);
            Assert.IsNull(font.textureRebuiltHandler);
        }

        [Test]
        public void AFontsMaterialIsAnEngineMaterial()
        {
            Font font = new Font();
            Assert.IsNull(font.material);
            Material material = new Material(MaterialShaderApiTests.kShaderText);
            font.material = material;
            Assert.AreSame(material, font.material);
            font.material = null;
            Assert.IsNull(font.material);
        }

        // A loaded font or style can name any object in these references; one
        // of another class must never come back under the declared type.
        [Test]
        public void AReferenceToAnObjectOfAnotherClassReadsAsNull()
        {
            Font font = new Font();
            GUIStyleState state = new GUIStyleState();
            GUIStyle style = new GUIStyle();
            Mesh foreign = new Mesh();
            var cases = new[] {
                new { target = (object)font, slot = "material", read = (Func<object>)(() => font.material) },
                new { target = (object)state, slot = "background", read = (Func<object>)(() => state.background) },
                new { target = (object)style, slot = "font", read = (Func<object>)(() => style.font) },
            };
            foreach (var c in cases)
            {
                RenderTestCalls.StoreReferenceID(c.target, c.slot, foreign.instanceId);
                object read = c.read();
                Assert.IsTrue(read == null, c.slot + " read " + read);
            }
            Object.DestroyImmediateDefault(foreign);
            Object.DestroyImmediateDefault(font);
        }

        [Test]
        public void AGlyphlessCharacterAnswersFalseAndLeavesTheInfo()
        {
            Font font = new Font();
            CharacterInfo info = new CharacterInfo { index = 77, width = 3f };
            Assert.IsFalse(font.GetCharacterInfo('A', out info));
            Assert.AreEqual(77, info.index);
            Assert.AreEqual(3f, info.width);
            Assert.IsFalse(font.HasCharacter('A'));
            Assert.IsFalse(font.dynamic);
        }

        [Test]
        public void CharacterRecordsAreReplacedWholeAndLookedUp()
        {
            Font font = new Font();
            CharacterInfo a = new CharacterInfo {
                index = 'A', uv = new Rect(0.1f, 0.2f, 0.3f, 0.4f), vert = new Rect(1f, -2f, 8f, 10f), width = 9f, flipped = true
            };
            font.characterInfo = new[] { a };
            CharacterInfo[] back = font.characterInfo;
            Assert.AreEqual(1, back.Length);
            Assert.AreEqual(a.uv, back[0].uv);
            Assert.AreEqual(a.vert, back[0].vert);
            Assert.IsTrue(back[0].flipped);
            CharacterInfo found;
            Assert.IsTrue(font.GetCharacterInfo('A', out found));
            Assert.AreEqual((int)'A', found.index);
            Assert.AreEqual(a.vert, found.vert);
            Assert.AreEqual(a.uv, found.uv);
            Assert.AreEqual(9f, found.width);

            font.characterInfo = new CharacterInfo[0];
            Assert.AreEqual(0, font.characterInfo.Length);
            Assert.IsFalse(font.GetCharacterInfo('A', out found), "the lookup is rebuilt empty");
        }

        [Test]
        public void DynamicIsExactlyTheConversionCaseMinusTwo()
        {
            Font font = new Font();
            int[][] cases = { new[] { -2, 1 }, new[] { -1, 0 }, new[] { -3, 0 }, new[] { 0, 0 }, new[] { 2, 0 } };
            foreach (int[] c in cases)
            {
                TestEngine.SetFontConvertCase(font, c[0]);
                Assert.AreEqual(c[1] == 1, font.dynamic, "conversion case " + c[0]);
            }
        }

        [Test]
        public void FontNamesRoundTrip()
        {
            Font font = TestEngine.NewDynamicFont(kDejaVuSans, 16);
            string[] names = { "DejaVu Sans", "Qorta \u00e9", "" };
            font.fontNames = names;
            CollectionAssert.AreEqual(names, font.fontNames);
            font.fontNames = new string[0];
            Assert.AreEqual(0, font.fontNames.Length);
        }

        [Test]
        public void RequestedCharactersReadAsTheEngineHasThem()
        {
            Font font = TestEngine.NewDynamicFont(kDejaVuSans, 16);
            Assert.IsTrue(font.dynamic);
            const string text = "Qorta GUI";
            int[][] sizesAndStyles = { new[] { 0, 0 }, new[] { 24, 0 }, new[] { 24, 1 } };
            foreach (int[] c in sizesAndStyles)
            {
                font.RequestCharactersInTexture(text, c[0], (TypefaceStyle)c[1]);
                foreach (char ch in text)
                {
                    string name = ch + " at " + c[0] + "/" + c[1];
                    CharacterInfo info;
                    Assert.IsTrue(font.GetCharacterInfo(ch, out info, c[0], (TypefaceStyle)c[1]), name);
                    Rect vert, uv;
                    float advance;
                    Assert.IsTrue(TestEngine.EngineCharacter(font, ch, c[0], c[1], out vert, out uv, out advance), name);
                    Assert.AreEqual((int)ch, info.index, name);
                    Assert.AreEqual(c[0], info.size, name);
                    Assert.AreEqual(c[1], (int)info.style, name);
                    Assert.AreEqual(vert, info.vert, name);
                    Assert.AreEqual(uv, info.uv, name);
                    Assert.AreEqual(advance, info.width, name);
                }
            }
            CharacterInfo big;
            Assert.IsTrue(font.GetCharacterInfo('Q', out big, 24));
            CharacterInfo small;
            font.GetCharacterInfo('Q', out small, 0);
            Assert.Greater(big.width, small.width, "size 24 is wider than the font's own 16");
        }

        // A dynamic font whose texture holds the capitals at the size, settled
        // by a frame: laying out as many more glyphs may need a rebuild.
        static Font NewFullFont(int size)
        {
            Font font = TestEngine.NewDynamicFont(kDejaVuSans, 16);
            font.RequestCharactersInTexture("ABCDEFGHIJKLMNOPQRSTUVWXYZ", size);
            TestEngine.RunFrame();
            return font;
        }

        // An empty text mesh with the font and size, on its own game object.
        static TextMesh NewLabel(Font font, int size)
        {
            TextMesh text = new GameObject("label").AddComponent<TextMesh>();
            text.text = "";
            text.font = font;
            text.fontSize = size;
            return text;
        }

        // The font's rebuild handler runs in the middle of a text mesh's
        // layout, which goes on with the font, the text mesh and its game
        // object after it: a script destroying one of them (or a skin, whose
        // styles an immediate-mode layout would be using) at once, unloading
        // the font or a bundle's objects, is refused with a message; Destroy
        // still takes it at the end of the frame.
        [Test]
        public void WhatALayoutUsesIsNotDestroyedAtOnceFromItsFontsRebuildHandler()
        {
            const string kObjectsRefused = "immediately is not permitted during physics trigger/contact";
            const string kAssetsRefused =
                "Destroying assets immediately is not permitted during a font texture rebuild callback. You must use Destroy instead.";
            const string kUnloadRefused =
                "Unloading assets is not permitted during a font texture rebuild callback. Unload them after it instead.";
            Action<Object, AssetBundle> destroyNow = (o, b) => Object.DestroyImmediateDefault(o);
            Action<Object, AssetBundle> destroyLater = (o, b) => Object.DestroyNoDelay(o);
            var cases = new[] {
                new { name = "DestroyImmediate font", target = "font", act = destroyNow, refusal = kAssetsRefused },
                new { name = "UnloadAsset font", target = "font", act = (Action<Object, AssetBundle>)((o, b) => Resources.UnloadAsset(o)),
                      refusal = kUnloadRefused },
                new { name = "DestroyImmediate text mesh", target = "text mesh", act = destroyNow, refusal = kObjectsRefused },
                new { name = "DestroyImmediate game object", target = "game object", act = destroyNow, refusal = kObjectsRefused },
                new { name = "DestroyImmediate skin", target = "skin", act = destroyNow, refusal = kAssetsRefused },
                new { name = "Unload bundle with its objects", target = "bundle object",
                      act = (Action<Object, AssetBundle>)((o, b) => b.Unload(true)), refusal = kUnloadRefused },
                // The handler's exception is dropped; the flags come back all the same.
                new { name = "DestroyImmediate font, then throw", target = "font",
                      act = (Action<Object, AssetBundle>)((o, b) => { Object.DestroyImmediateDefault(o); throw new InvalidOperationException("handler broke"); }),
                      refusal = kAssetsRefused },
                new { name = "Destroy font", target = "font", act = destroyLater, refusal = "" },
                new { name = "Destroy game object", target = "game object", act = destroyLater, refusal = "" },
            };
            foreach (var c in cases)
            {
                int calls = 0;
                // As in the generator test above: the size where this frame's
                // glyphs fit only after a rebuild depends on the face.
                for (int size = 20; size <= 64 && calls == 0; size += 4)
                {
                    Font font = NewFullFont(size);
                    TextMesh text = NewLabel(font, size);
                    GameObject holder = text.gameObject;
                    GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
                    AssetBundle bundle = AssetBundle.CreateFromMemoryImmediate(BundleApiTests.BundleBytes());
                    Object loaded = bundle.Load("assets/hero.object", typeof(GameObject));
                    Object target = c.target == "font" ? font : c.target == "text mesh" ? text : c.target == "skin" ? skin
                        : c.target == "bundle object" ? loaded : (Object)holder;
                    bool goneInHandler = false;
                    font.textureRebuilt += () => {
                        ++calls;
                        c.act(target, bundle);
                        goneInHandler = target == null;
                    };
                    NativeCalls.StartLogCapture();
                    text.text = "abcdefghijklmnop";
                    string log = NativeCalls.StopLogCapture();
                    if (calls > 0)
                    {
                        Assert.AreEqual(1, calls, c.name);
                        Assert.IsFalse(goneInHandler, c.name + ": gone inside the handler");
                        Assert.IsTrue(target != null, c.name + ": still there after the layout");
                        Assert.IsTrue(c.refusal == "" || log.Contains(c.refusal), c.name + ": log: " + log);
                        TestEngine.RunFrame();
                        Assert.AreEqual(c.refusal != "", target != null, c.name + ": after the frame");
                    }
                    if (holder != null)
                        Object.DestroyImmediateDefault(holder);
                    if (font != null)
                        Object.DestroyImmediateDefault(font);
                    Object.DestroyImmediateDefault(skin);
                    bundle.Unload(true);
                    Assert.IsTrue(holder == null && font == null && skin == null && loaded == null,
                                  c.name + ": destroyed at once outside the handler");
                }
                Assert.AreEqual(1, calls, c.name + ": the texture was rebuilt once");
            }
        }

        // What the engine destroys of its own from a script's call in the
        // handler (a mask's stencil copies of its material, turned off) goes
        // at once, unrefused: only a script's own immediate destroys wait.
        [Test]
        public void TheEnginesOwnCleanUpInAFontsRebuildHandlerIsNotRefused()
        {
            Material material = new Material("Shader \"MaskCopies\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
            GameObject element = new GameObject("mask");
            element.AddComponent<Canvas>();
            CanvasRenderer mask = element.AddComponent<CanvasRenderer>();
            int materials = Resources.FindObjectsOfTypeAll<Material>().Length;
            mask.SetMaterial(material, null);
            mask.isMask = true;
            Assert.AreEqual(materials + 2, Resources.FindObjectsOfTypeAll<Material>().Length, "the stencil copies");
            int calls = 0;
            string log = "";
            int inHandler = -1;
            for (int size = 20; size <= 64 && calls == 0; size += 4)
            {
                Font font = NewFullFont(size);
                TextMesh text = NewLabel(font, size);
                font.textureRebuilt += () => {
                    ++calls;
                    mask.isMask = false;
                    inHandler = Resources.FindObjectsOfTypeAll<Material>().Length;
                };
                NativeCalls.StartLogCapture();
                text.text = "abcdefghijklmnop";
                log = NativeCalls.StopLogCapture();
                Object.DestroyImmediateDefault(text.gameObject);
                Object.DestroyImmediateDefault(font);
            }
            Assert.AreEqual(1, calls, "the texture was rebuilt once");
            Assert.IsFalse(log.Contains("font texture rebuild callback"), log);
            Assert.AreEqual(materials, inHandler, "the stencil copies went in the handler");
            Object.DestroyImmediateDefault(element);
            Object.DestroyImmediateDefault(material);
        }
    }

    public class TextGeneratorBindingTests
    {
        const string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        const BindingFlags kAny = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;

        static object Call(TextGenerator generator, string name, params object[] arguments)
        {
            try
            {
                return typeof(TextGenerator).GetMethod(name, kAny).Invoke(generator, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static object Get(TextGenerator generator, string property)
        {
            try
            {
                return typeof(TextGenerator).GetProperty(property, kAny).GetValue(generator, null);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static TextGenerator NewGenerator()
        {
            return new TextGenerator(); // the constructor creates the record
        }

        static bool Populate(TextGenerator generator, string text, Font font, float width, float height, int anchor)
        {
            Color color = Color.white;
            object[] arguments = { generator, text, font, color, 0, 1f, TypefaceStyle.Normal, false, false, 0, 0, 0, 0, false, anchor,
                                   width, height, 0f, 1f, false };
            return (bool)Call(generator, "INTERNAL_CALL_Populate_Internal_cpp", arguments);
        }

        static Font FontWithBlockGlyphs()
        {
            Font font = new Font();
            var infos = new List<CharacterInfo>();
            foreach (char ch in "AB")
                infos.Add(new CharacterInfo { index = ch, uv = new Rect(0f, 0f, 0.5f, 0.5f), vert = new Rect(1f, -2f, 6f, -8f), width = 10f });
            font.characterInfo = infos.ToArray();
            return font;
        }

        [Test]
        public void TheDefaultVertexIsWhiteFacingBackWithItsTangent()
        {
            UIVertex v = UIVertex.defaultVertex;
            Assert.AreEqual(new Color32(255, 255, 255, 255), v.color);
            Assert.AreEqual(new Vector3(0f, 0f, -1f), v.normal);
            Assert.AreEqual(new Vector4(1f, 0f, 0f, -1f), v.tangent);
            Assert.AreEqual(60, Marshal.SizeOf(typeof(UIVertex)));
        }

        [Test]
        public void AFreshRecordReadsZero()
        {
            TextGenerator generator = NewGenerator();
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), Get(generator, "rectExtents"));
            foreach (string count in new[] { "vertexCount", "characterCount", "lineCount", "fontSizeUsedForBestFit" })
                Assert.AreEqual(0, Get(generator, count), count);
            Assert.AreEqual(0, ((UIVertex[])Call(generator, "GetVerticesArray")).Length);
            Call(generator, "Dispose_cpp");
        }

        [Test]
        public void ANullFontFailsAndTheArraysStayEmpty()
        {
            TextGenerator generator = NewGenerator();
            Assert.IsFalse(Populate(generator, "AB", null, 100f, 50f, 0));
            Assert.AreEqual(0, ((UIVertex[])Call(generator, "GetVerticesArray")).Length);
            Assert.AreEqual(0, ((UICharInfo[])Call(generator, "GetCharactersArray")).Length);
            Assert.AreEqual(0, ((UILineInfo[])Call(generator, "GetLinesArray")).Length);
            Assert.AreEqual(0, Get(generator, "vertexCount"));
            Call(generator, "Dispose_cpp");
        }

        [Test]
        public void FourVerticesAGlyphWhereTheLayoutPutsThem()
        {
            TextGenerator generator = NewGenerator();
            Font font = FontWithBlockGlyphs();
            Assert.IsTrue(Populate(generator, "AB", font, 100f, 50f, 0));
            Assert.AreEqual(8, Get(generator, "vertexCount"));
            Rect extents = (Rect)Get(generator, "rectExtents");
            Assert.AreEqual(0f, extents.x);
            Assert.AreEqual(0f, extents.y);
            Assert.AreEqual(100f, extents.width);
            UIVertex[] vertices = (UIVertex[])Call(generator, "GetVerticesArray");
            UICharInfo[] characters = (UICharInfo[])Call(generator, "GetCharactersArray");
            Assert.AreEqual(8, vertices.Length);
            Assert.AreEqual(3, characters.Length, "a cursor position before each character and after the last");
            for (int glyph = 0; glyph < 2; ++glyph)
            {
                float minX = float.MaxValue, maxX = float.MinValue;
                for (int k = 0; k < 4; ++k)
                {
                    UIVertex v = vertices[4 * glyph + k];
                    minX = Math.Min(minX, v.position.x);
                    maxX = Math.Max(maxX, v.position.x);
                    Assert.AreEqual(new Vector3(0f, 0f, -1f), v.normal);
                    Assert.AreEqual(new Vector4(1f, 0f, 0f, -1f), v.tangent);
                }
                // The glyph's rectangle, from its pen position, one advance further for each glyph.
                Assert.AreEqual(characters[glyph].cursorPosition.x + 1f, minX, "glyph " + glyph);
                Assert.AreEqual(6f, maxX - minX, "glyph " + glyph);
                Assert.AreEqual(10f, characters[glyph].characterWidth);
            }
            Assert.AreEqual(10f, characters[1].cursorPosition.x - characters[0].cursorPosition.x);
            Call(generator, "Dispose_cpp");
        }

        [Test]
        public void AListWithALongerItemsArrayKeepsItsTailAndGainsAVersion()
        {
            TextGenerator generator = NewGenerator();
            Assert.IsTrue(Populate(generator, "AB", FontWithBlockGlyphs(), 100f, 50f, 0));
            var characters = new List<UICharInfo>();
            for (int i = 0; i < 6; ++i)
                characters.Add(new UICharInfo { characterWidth = 100f + i });
            FieldInfo version = typeof(List<UICharInfo>).GetField("_version", BindingFlags.NonPublic | BindingFlags.Instance);
            FieldInfo items = typeof(List<UICharInfo>).GetField("_items", BindingFlags.NonPublic | BindingFlags.Instance);
            int before = (int)version.GetValue(characters);
            UICharInfo[] held = (UICharInfo[])items.GetValue(characters);
            Call(generator, "GetCharactersInternal", characters);
            Assert.AreEqual(3, characters.Count);
            Assert.AreEqual(before + 1, (int)version.GetValue(characters));
            Assert.AreSame(held, items.GetValue(characters), "a long enough array is reused");
            Assert.AreEqual(10f, held[0].characterWidth);
            Assert.AreEqual(103f, held[3].characterWidth, "the tail is left");
            Assert.AreEqual(105f, held[5].characterWidth);

            var vertices = new List<UIVertex>();
            Call(generator, "GetVerticesInternal", vertices);
            Assert.AreEqual(8, vertices.Count);
            var lines = new List<UILineInfo>();
            Call(generator, "GetLinesInternal", lines);
            Assert.AreEqual(1, lines.Count);
            Assert.AreEqual(0, lines[0].firstCharacterIndex);
            Call(generator, "Dispose_cpp");
        }

        [Test]
        public void ANullListIsRefusedBeforeTheRecordIsAskedFor()
        {
            // No constructor run: no record.
            var generator = (TextGenerator)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(TextGenerator));
            foreach (string name in new[] { "GetVerticesInternal", "GetCharactersInternal", "GetLinesInternal" })
            {
                ArgumentException refused = Assert.Throws<ArgumentException>(() => Call(generator, name, new object[] { null }));
                Assert.AreEqual("The results list cannot be null", refused.Message, name);
            }
        }

        // The font's rebuild handler runs inside the layout; a generator it
        // disposes must not be written to afterwards, nor the record made after it.
        [Test]
        public void AGeneratorDisposedWhileItsFontRebuildsRaisesGetRef()
        {
            TextGenerator generator = NewGenerator();
            TextGenerator later = null;
            int rebuilds = 0;
            Font.TextureRebuiltHandler handler = () => {
                if (rebuilds++ > 0)
                    return;
                Call(generator, "Dispose_cpp");
                typeof(TextGenerator).GetField("m_Ptr", kAny).SetValue(generator, IntPtr.Zero);
                later = NewGenerator();
            };
            // Glyphs of an earlier frame fill the texture; this frame's do not
            // fit beside them, and do alone once it is rebuilt: the size where
            // that happens depends on the face, so sizes are tried upwards.
            NullReferenceException refused = null;
            for (int size = 20; size <= 64 && rebuilds == 0; size += 4)
            {
                Font font = TestEngine.NewDynamicFont(kDejaVuSans, 16);
                font.RequestCharactersInTexture("ABCDEFGHIJKLMNOPQRSTUVWXYZ", size);
                TestEngine.RunFrame();
                font.textureRebuilt += handler;
                Color color = Color.white;
                object[] arguments = { generator, "abcdefghijklmnop", font, color, size, 1f, TypefaceStyle.Normal, false,
                                       false, 0, 0, 1, 1, false, 0, 100f, 100f, 0f, 1f, false };
                try
                {
                    Call(generator, "INTERNAL_CALL_Populate_Internal_cpp", arguments);
                }
                catch (NullReferenceException e)
                {
                    refused = e;
                }
            }
            Assert.Greater(rebuilds, 0);
            Assert.IsNotNull(refused);
            Assert.AreEqual("GetRef", refused.Message);
            Assert.AreEqual(0, Get(later, "vertexCount"));
            Assert.AreEqual(0, Get(later, "fontSizeUsedForBestFit"));
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), Get(later, "rectExtents"));
            Call(later, "Dispose_cpp");
        }

        // Entries are copied byte for byte: a list of a smaller type would be
        // written past its items array.
        [Test]
        public void AListOfAnotherTypeIsRefusedAndLeftAsItWas()
        {
            TextGenerator generator = NewGenerator();
            Assert.IsTrue(Populate(generator, "AB", FontWithBlockGlyphs(), 100f, 50f, 0));
            object[][] cases = {
                new object[] { "GetVerticesInternal", new List<UILineInfo> { new UILineInfo(), new UILineInfo() } },
                new object[] { "GetVerticesInternal", new List<byte> { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
                new object[] { "GetCharactersInternal", new List<UILineInfo> { new UILineInfo(), new UILineInfo(), new UILineInfo() } },
                new object[] { "GetLinesInternal", new List<byte> { 1 } },
                new object[] { "GetLinesInternal", new Dictionary<int, int>() },
            };
            foreach (object[] c in cases)
            {
                System.Collections.ICollection list = (System.Collections.ICollection)c[1];
                int count = list.Count;
                Assert.Throws<ArgumentException>(() => Call(generator, (string)c[0], c[1]), (string)c[0] + " " + c[1].GetType());
                Assert.AreEqual(count, list.Count, (string)c[0] + " " + c[1].GetType());
            }
            Call(generator, "Dispose_cpp");
        }

        [Test]
        public void AfterDisposalEveryCallRaisesGetRef()
        {
            TextGenerator generator = NewGenerator();
            Call(generator, "Dispose_cpp");
            typeof(TextGenerator).GetField("m_Ptr", kAny).SetValue(generator, IntPtr.Zero);
            Action[] calls = {
                () => Populate(generator, "A", FontWithBlockGlyphs(), 10f, 10f, 0),
                () => Get(generator, "rectExtents"), () => Get(generator, "vertexCount"), () => Get(generator, "characterCount"),
                () => Get(generator, "lineCount"), () => Get(generator, "fontSizeUsedForBestFit"),
                () => Call(generator, "GetVerticesArray"), () => Call(generator, "GetCharactersArray"), () => Call(generator, "GetLinesArray"),
                () => Call(generator, "GetVerticesInternal", new List<UIVertex>()),
                () => Call(generator, "GetCharactersInternal", new List<UICharInfo>()),
                () => Call(generator, "GetLinesInternal", new List<UILineInfo>()),
            };
            for (int i = 0; i < calls.Length; ++i)
                Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => calls[i]()).Message, "call " + i);
            Call(generator, "Dispose_cpp"); // nothing to free: nothing happens
        }
    }

    public class GUIStyleBindingTests
    {
        // A bool whose byte is 2: scripts cannot write one, native data can.
        [StructLayout(LayoutKind.Explicit)]
        struct WideBool
        {
            [FieldOffset(0)] public byte stored;
            [FieldOffset(0)] public bool value;
        }

        static object Call(object target, string name, params object[] arguments)
        {
            try
            {
                return target.GetType().GetMethod(name, BindingFlags.NonPublic | BindingFlags.Instance).Invoke(target, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static IntPtr PtrOf(object owner)
        {
            return (IntPtr)owner.GetType().GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(owner);
        }

        [Test]
        public void ARectOffsetGrowsAndShrinksARectangle()
        {
            RectOffset offset = new RectOffset(1, 2, 3, 4);
            Rect rect = new Rect(10f, 10f, 100f, 100f);
            Assert.AreEqual(new Rect(9f, 7f, 103f, 107f), offset.AddToRect(rect));
            Assert.AreEqual(new Rect(11f, 13f, 97f, 93f), offset.RemoveFromRect(rect));
            Assert.AreEqual(3, offset.horizontal);
            Assert.AreEqual(7, offset.vertical);
            RectOffset fresh = new RectOffset();
            Assert.AreEqual(0, fresh.horizontal);
            Assert.AreEqual(0, fresh.vertical);
        }

        [Test]
        public void AFreshStateIsOpaqueBlackWithoutBackground()
        {
            GUIStyleState state = new GUIStyleState();
            Assert.AreEqual(new Color(0f, 0f, 0f, 1f), state.textColor);
            Assert.IsNull(state.background);
            state.background = null;
            Assert.IsNull(state.background);
            state.textColor = new Color(0.25f, 0.5f, 0.75f, 1f);
            Assert.AreEqual(new Color(0.25f, 0.5f, 0.75f, 1f), state.textColor);
        }

        [Test]
        public void StatesAndOffsetsOfAStyleAreItsOwnAndAssignmentCopies()
        {
            GUIStyle style = new GUIStyle();
            Assert.AreSame(style.hover, style.hover);
            GUIStyleState free = new GUIStyleState { textColor = Color.red };
            GUIStyleState cached = style.onFocused;
            style.onFocused = free;
            Assert.AreSame(cached, style.onFocused);
            Assert.AreEqual(Color.red, style.onFocused.textColor);
            free.textColor = Color.blue;
            Assert.AreEqual(Color.red, style.onFocused.textColor, "a copy, not a link");
            style.padding = new RectOffset(1, 2, 3, 4);
            Assert.AreEqual(3, style.padding.horizontal);
            Assert.AreEqual(0, style.margin.horizontal);
        }

        [Test]
        public void StyleDefaultsAndSettersReadBack()
        {
            GUIStyle style = new GUIStyle();
            Assert.AreEqual("", style.name);
            Assert.IsTrue(style.richText);
            Assert.IsTrue(style.stretchWidth);
            Assert.IsFalse(style.stretchHeight);
            Assert.IsFalse(style.wordWrap);
            style.name = "button";
            style.fixedWidth = 40f;
            style.contentOffset = new Vector2(3f, -1f);
            style.fontSize = 14;
            style.clipping = 1;
            Assert.AreEqual("button", style.name);
            Assert.AreEqual(40f, style.fixedWidth);
            Assert.AreEqual(new Vector2(3f, -1f), style.contentOffset);
            Assert.AreEqual(14, style.fontSize);
            Assert.AreEqual(1, style.clipping);
            GUIStyle copy = new GUIStyle(style);
            style.name = "changed";
            Assert.AreEqual("button", copy.name);
            Assert.AreEqual(40f, copy.fixedWidth);
        }

        [Test]
        public void WordWrapStoredFromAnyNonZeroByteReadsTrue()
        {
            GUIStyle style = new GUIStyle();
            WideBool two = new WideBool { stored = 2 };
            style.wordWrap = two.value;
            Assert.IsTrue(style.wordWrap);
            WideBool zero = new WideBool { stored = 0 };
            style.wordWrap = zero.value;
            Assert.IsFalse(style.wordWrap);
        }

        [Test]
        public void AFontSetToNullReadsNull()
        {
            GUIStyle style = new GUIStyle();
            Font font = new Font("style font");
            style.font = font;
            Assert.AreSame(font, style.font);
            style.font = null;
            Assert.IsNull((object)style.font);
        }

        [Test]
        public void CopyingACleanedStyleRaisesGetRef()
        {
            GUIStyle cleaned = new GUIStyle();
            Call(cleaned, "Cleanup");
            typeof(GUIStyle).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(cleaned, IntPtr.Zero);
            NullReferenceException refused = Assert.Throws<NullReferenceException>(() => new GUIStyle(cleaned));
            Assert.AreEqual("GetRef", refused.Message);
            Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => { string n = cleaned.name; }).Message);
        }

        static void SetPtr(object owner, IntPtr value)
        {
            owner.GetType().GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(owner, value);
        }

        // A script may write any address into a style's, state's or offset's
        // pointer field; every property refuses one the engine did not make,
        // as it refuses a missing record, and touches nothing.
        [Test]
        public void AnAddressAScriptWroteIntoAStyleStateOrOffsetIsRefused()
        {
            GUIStyle style = new GUIStyle();
            GUIStyleState state = new GUIStyleState();
            RectOffset offset = new RectOffset(1, 2, 3, 4);
            GUIStyle other = new GUIStyle();
            GUIStyleState inside = other.hover;
            // Unmapped, then a live record of another kind, then one byte into a live style's state.
            IntPtr[] forged = { new IntPtr(0x40), PtrOf(offset), new IntPtr(PtrOf(inside).ToInt64() + 1) };
            Vector2 v = Vector2.zero;
            var styleCalls = new KeyValuePair<string, Action>[] {
                new KeyValuePair<string, Action>("set_fontSize", () => style.fontSize = 12),
                new KeyValuePair<string, Action>("get_fontSize", () => v.x = style.fontSize),
                new KeyValuePair<string, Action>("set_fontStyle", () => style.fontStyle = TypefaceStyle.Bold),
                new KeyValuePair<string, Action>("set_alignment", () => style.alignment = 4),
                new KeyValuePair<string, Action>("set_clipping", () => style.clipping = 1),
                new KeyValuePair<string, Action>("set_richText", () => style.richText = false),
                new KeyValuePair<string, Action>("set_wordWrap", () => style.wordWrap = true),
                new KeyValuePair<string, Action>("set_fixedWidth", () => style.fixedWidth = 3f),
                new KeyValuePair<string, Action>("set_stretchHeight", () => style.stretchHeight = true),
                new KeyValuePair<string, Action>("set_imagePosition", () => style.imagePosition = 2),
                new KeyValuePair<string, Action>("set_contentOffset", () => style.contentOffset = Vector2.one),
                new KeyValuePair<string, Action>("get_contentOffset", () => v = style.contentOffset),
                new KeyValuePair<string, Action>("set_name", () => style.name = "forged"),
                new KeyValuePair<string, Action>("get_name", () => v.x = style.name.Length),
                new KeyValuePair<string, Action>("set_font", () => style.font = null),
                new KeyValuePair<string, Action>("get_normal", () => v.x = style.normal.textColor.r),
                new KeyValuePair<string, Action>("set_margin", () => style.margin = new RectOffset(1, 1, 1, 1)),
                new KeyValuePair<string, Action>("copy", () => new GUIStyle(style)),
            };
            var recordCalls = new KeyValuePair<string, Action>[] {
                new KeyValuePair<string, Action>("state textColor", () => state.textColor = Color.red),
                new KeyValuePair<string, Action>("state get textColor", () => v.x = state.textColor.r),
                new KeyValuePair<string, Action>("state background", () => state.background = null),
                new KeyValuePair<string, Action>("offset left", () => offset.left = 9),
                new KeyValuePair<string, Action>("offset get bottom", () => v.x = offset.bottom),
                new KeyValuePair<string, Action>("offset horizontal", () => v.x = offset.horizontal),
                new KeyValuePair<string, Action>("offset AddToRect", () => offset.AddToRect(new Rect(0f, 0f, 1f, 1f))),
                new KeyValuePair<string, Action>("assign state", () => other.normal = state),
                new KeyValuePair<string, Action>("assign offset", () => other.border = offset),
            };
            IntPtr styleRecord = PtrOf(style), stateRecord = PtrOf(state), offsetRecord = PtrOf(offset);
            foreach (IntPtr address in forged)
            {
                SetPtr(style, address);
                try
                {
                    foreach (var c in styleCalls)
                        Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => c.Value(), c.Key + " at " + address).Message);
                }
                finally { SetPtr(style, styleRecord); }
                SetPtr(state, address);
                SetPtr(offset, address == offsetRecord ? new IntPtr(offsetRecord.ToInt64() + 1) : address);
                try
                {
                    foreach (var c in recordCalls)
                        Assert.AreEqual("GetRef", Assert.Throws<NullReferenceException>(() => c.Value(), c.Key + " at " + address).Message);
                    // Cleaning up a forged address frees nothing.
                    Call(state, "Cleanup");
                    Call(offset, "Cleanup");
                }
                finally
                {
                    SetPtr(state, stateRecord);
                    SetPtr(offset, offsetRecord);
                }
            }
            // The real records, and the states inside a live style, still answer.
            style.fontSize = 12;
            Assert.AreEqual(12, style.fontSize);
            Assert.AreEqual(3, offset.horizontal);
            inside.textColor = Color.green;
            Assert.AreEqual(Color.green, other.hover.textColor);
            other.normal = state;
            other.border = offset;
            Assert.AreEqual(7, other.border.vertical);
        }

        [Test]
        public void IndicesOutsideTheSlotsAreRefusedAndChangeNothing()
        {
            GUIStyle style = new GUIStyle();
            GUIStyleState state = new GUIStyleState { textColor = Color.green };
            RectOffset offset = new RectOffset(5, 5, 5, 5);
            object[][] cases = {
                new object[] { "GetStyleStatePtr", new object[] { 8 } },
                new object[] { "GetStyleStatePtr", new object[] { -1 } },
                new object[] { "AssignStyleState", new object[] { 8, PtrOf(state) } },
                new object[] { "AssignStyleState", new object[] { int.MinValue, PtrOf(state) } },
                new object[] { "GetRectOffsetPtr", new object[] { 4 } },
                new object[] { "GetRectOffsetPtr", new object[] { -1 } },
                new object[] { "AssignRectOffset", new object[] { 4, PtrOf(offset) } },
                new object[] { "AssignRectOffset", new object[] { -1, PtrOf(offset) } },
            };
            foreach (object[] c in cases)
                Assert.Throws<IndexOutOfRangeException>(() => Call(style, (string)c[0], (object[])c[1]), (string)c[0]);
            for (int slot = 0; slot < 8; ++slot)
                Assert.AreNotEqual(IntPtr.Zero, Call(style, "GetStyleStatePtr", slot));
            Assert.AreEqual(new Color(0f, 0f, 0f, 1f), style.onFocused.textColor);
            Assert.AreEqual(0, style.overflow.left);
        }
    }

    public class EventBindingTests
    {
        static void DrainQueue()
        {
            Event sink = new Event();
            while (Event.PopEvent(sink)) {}
        }

        [Test]
        public void AFreshEventIsIgnoredWithoutCommand()
        {
            Event e = new Event();
            Assert.AreEqual(GUIEventKind.Ignored, e.rawType);
            Assert.AreEqual("", e.commandName);
            Assert.AreEqual(Vector2.zero, e.mousePosition);
        }

        [Test]
        public void FieldsReadBackAsStored()
        {
            Event e = new Event();
            object[][] keyCodes = { new object[] { 0x12345, 0x2345 }, new object[] { 65, 65 }, new object[] { -1, 0xFFFF } };
            foreach (object[] c in keyCodes)
            {
                e.keyCode = (int)c[0];
                Assert.AreEqual((int)c[1], e.keyCode, "key code " + c[0]);
            }
            e.mousePosition = new Vector2(3f, 4f);
            e.mouseDelta = new Vector2(-1f, 2f);
            e.character = '\u00e9';
            e.commandName = "Copy \u00e9";
            Assert.AreEqual(new Vector2(3f, 4f), e.mousePosition);
            Assert.AreEqual(new Vector2(-1f, 2f), e.mouseDelta);
            Assert.AreEqual('\u00e9', e.character);
            Assert.AreEqual("Copy \u00e9", e.commandName);
            e.commandName = "Paste \uD83C";
            Assert.AreEqual("Paste \uFFFD", e.commandName, "a cut emoji is a replacement, the rest is kept");
            e.commandName = null;
            Assert.AreEqual("", e.commandName);
            e.Use();
            Assert.AreEqual(GUIEventKind.Consumed, e.rawType);
        }

        [Test]
        public void ACopyOwnsItsCommandName()
        {
            Event e = new Event { commandName = "Paste" };
            e.type = GUIEventKind.KeyPress;
            Event copy = new Event(e);
            e.commandName = "Cut";
            Assert.AreEqual("Paste", copy.commandName);
            Assert.AreEqual(GUIEventKind.KeyPress, copy.rawType);
            Assert.Throws<ArgumentException>(() => new Event(null));
        }

        [Test]
        public void AnEmptyQueuePopsNothingAndLeavesTheEvent()
        {
            DrainQueue();
            Event e = new Event { commandName = "Keep" };
            e.type = GUIEventKind.Paint;
            Assert.AreEqual(0, Event.GetEventCount());
            Assert.IsFalse(Event.PopEvent(e));
            Assert.AreEqual(GUIEventKind.Paint, e.rawType);
            Assert.AreEqual("Keep", e.commandName);
        }

        [Test]
        public void TouchesReachTheQueueAsPressDragAndReleaseUntilTheFrameEnds()
        {
            DrainQueue();
            TestEngine.ResetTouches();
            int oldWidth, oldHeight;
            TestEngine.SetScreenSize(320, 480, out oldWidth, out oldHeight);
            TestEngine.FeedTouch(0, 32f, 48f, 1.0, 1);
            TestEngine.AdvanceTouches();
            TestEngine.FeedTouch(1, 42f, 48f, 1.5, 1);
            TestEngine.AdvanceTouches();
            TestEngine.FeedTouch(3, 42f, 48f, 2.0, 1);
            TestEngine.AdvanceTouches();
            int count = Event.GetEventCount();
            var types = new List<GUIEventKind>();
            Event e = new Event();
            while (Event.PopEvent(e))
                types.Add(e.rawType);
            Assert.AreEqual(count, types.Count);
            var pressDragRelease = types.FindAll(t => t == GUIEventKind.PointerDown || t == GUIEventKind.PointerDrag || t == GUIEventKind.PointerUp);
            Assert.AreEqual(new[] { GUIEventKind.PointerDown, GUIEventKind.PointerDrag, GUIEventKind.PointerUp }, pressDragRelease.GetRange(0, 3).ToArray(),
                string.Join(",", types.ConvertAll(t => t.ToString()).ToArray()));

            TestEngine.FeedTouch(0, 10f, 10f, 3.0, 1);
            TestEngine.AdvanceTouches();
            Assert.Greater(Event.GetEventCount(), 0);
            TestEngine.RunFrame();
            Assert.AreEqual(0, Event.GetEventCount(), "the frame's end empties the queue");
            // The finger comes up before the table is reset: the mouse it
            // stands in for would stay held for the next test's touches.
            TestEngine.FeedTouch(3, 10f, 10f, 3.5, 1);
            TestEngine.AdvanceTouches();
            TestEngine.RunFrame();
            TestEngine.ResetTouches();
            TestEngine.SetScreenSize(oldWidth, oldHeight, out oldWidth, out oldHeight);
        }

        [Test]
        public void APoppedEventOwnsItsCommandName()
        {
            DrainQueue();
            TestEngine.ResetTouches();
            TestEngine.FeedTouch(0, 5f, 5f, 1.0, 1);
            TestEngine.AdvanceTouches();
            Event popped = new Event { commandName = "old" };
            Assert.IsTrue(Event.PopEvent(popped));
            Assert.AreEqual("", popped.commandName, "the queued event's (none) replaces the old one");
            popped.commandName = "mine";
            Event other = new Event();
            while (Event.PopEvent(other)) {}
            Assert.AreEqual("mine", popped.commandName);
            TestEngine.ResetTouches();
        }
    }
}
