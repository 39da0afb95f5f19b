// Widgets that draw their own texture: the whole-texture widget and the
// engine-sprite widget (odd-size insets, plain and mirrored; the source
// rectangle; material and shader rules; the deferred sprite; a button
// swapping engine sprites) and the engine-sprite flipbook.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class ImageWidgetTests : KitObjects
    {
        static BetterList<Vector3> Positions = new BetterList<Vector3>();
        static BetterList<Vector2> Uvs = new BetterList<Vector2>();
        static BetterList<Color32> Colors = new BetterList<Color32>();

        static void Fill(UIWidget w)
        {
            Positions.Clear();
            Uvs.Clear();
            Colors.Clear();
            w.FillGeometry(Positions, Uvs, Colors);
        }

        T Widget<T>(int width, int height) where T : TexturedWidget
        {
            T w = Add<T>(typeof(T).Name);
            w.pivot = WidgetPivot.BottomLeft;
            w.width = width;
            w.height = height;
            return w;
        }

        Texture2D Texture(int width, int height) { return Keep(new Texture2D(width, height)); }

        Sprite EngineSprite(Texture2D tex, float x, float y, float width, float height)
        {
            return Keep(QortaEngine.Sprite.CreateWithPivot(tex, new Rect(x, y, width, height), new Vector2(0.5f, 0.5f)));
        }

        // Drawn rectangles (x0, y0, x1, y1): an odd width is one texel short
        // on the right, or on the left when mirrored; an even height is whole.
        [TestCase(MirrorMode.NoMirror, 0f, 512f)]
        [TestCase(MirrorMode.MirrorX, 2f, 514f)]
        public void AnOddSizedTextureIsDrawnOneTexelShort(MirrorMode mirror, float x0, float x1)
        {
            UITextureWidget w = Widget<UITextureWidget>(514, 256);
            w.texture = Texture(257, 128);
            w.mirror = mirror;
            Assert.AreEqual(new Vector4(x0, 0f, x1, 256f), w.DrawnRectangle());
        }

        [TestCase(MirrorMode.NoMirror, 0f, 64f)]
        [TestCase(MirrorMode.MirrorX, 2f, 66f)]
        public void AnOddSizedEngineSpriteIsDrawnOneTexelShort(MirrorMode mirror, float x0, float x1)
        {
            UIEngineSpriteWidget w = Widget<UIEngineSpriteWidget>(66, 40);
            w.sprite = EngineSprite(Texture(64, 64), 0f, 0f, 33f, 20f);
            w.mirror = mirror;
            Assert.AreEqual(new Vector4(x0, 0f, x1, 40f), w.DrawnRectangle());
        }

        // A texture without texels has no texture coordinates to give.
        [TestCase(ImageLayout.SingleQuad)]
        [TestCase(ImageLayout.Reveal)]
        [TestCase(ImageLayout.PerRegion)]
        public void AnEmptyTextureDrawsNothing(ImageLayout layout)
        {
            UITextureWidget w = Widget<UITextureWidget>(40, 20);
            w.layout = layout;
            w.texture = Texture(0, 0);
            Fill(w);
            Assert.AreEqual(0, Positions.count);
        }

        [Test]
        public void AMaterialsTextureGetsNoOddSizeInset()
        {
            UITextureWidget w = Widget<UITextureWidget>(514, 256);
            w.material = KitMaterial(257, 128);
            Assert.AreEqual(257, w.texture.width);
            Assert.AreEqual(new Vector4(0f, 0f, 514f, 256f), w.DrawnRectangle());
        }

        [Test]
        public void TheSourceRectangleAndTheSpritesRegionBecomeTextureCoordinates()
        {
            UITextureWidget picture = Widget<UITextureWidget>(40, 40);
            picture.texture = Texture(40, 40);
            picture.sourceRect = new Rect(0.5f, 0f, 0.5f, 1f);
            Fill(picture);
            Assert.AreEqual(4, Positions.count);
            Assert.AreEqual(new Vector2(0.5f, 0f), Uvs[0]);
            Assert.AreEqual(new Vector2(1f, 1f), Uvs[2]);

            UIEngineSpriteWidget sprite = Widget<UIEngineSpriteWidget>(16, 16);
            sprite.sprite = EngineSprite(Texture(64, 32), 16f, 8f, 16f, 16f);
            Fill(sprite);
            Assert.AreEqual(new Vector2(0.25f, 0.25f), Uvs[0]);
            Assert.AreEqual(new Vector2(0.5f, 0.75f), Uvs[2]);
        }

        [Test]
        public void AMaterialAndAShaderOfTheTextureWidgetExcludeEachOther()
        {
            UITextureWidget w = Widget<UITextureWidget>(8, 8);
            Shader own = Shader.Find(UiLiterals.DefaultShaderName);
            Assert.IsNotNull(own);
            Material m = KitMaterial(8, 8);
            w.shader = own;
            w.material = m;
            Assert.AreSame(m, w.material);
            Assert.AreSame(m.shader, w.shader, "the material's shader, the set one is dropped");
            w.shader = own;
            Assert.IsNull(w.material);
            Assert.AreSame(own, w.shader);
        }

        [Test]
        public void TheEngineSpritesShaderWaitsBehindAnAssignedMaterial()
        {
            UIEngineSpriteWidget w = Widget<UIEngineSpriteWidget>(8, 8);
            Material m = KitMaterial(8, 8);
            w.material = m;
            w.rectChanged = false;
            w.shader = Shader.Find(UiLiterals.DefaultShaderName);
            Assert.IsFalse(w.rectChanged);
            Assert.AreSame(m.shader, w.shader);
            w.material = null;
            Assert.AreEqual(UiLiterals.DefaultShaderName, w.shader.name);
        }

        [Test]
        public void APendingSpriteIsTakenAtTheNextUpdate()
        {
            Texture2D tex = Texture(64, 64);
            Sprite a = EngineSprite(tex, 0f, 0f, 16f, 16f), b = EngineSprite(tex, 16f, 0f, 16f, 16f);
            UIEngineSpriteWidget w = Widget<UIEngineSpriteWidget>(16, 16);
            w.sprite = a;
            TestEngine.Frames(1);
            w.pendingSprite = a;
            w.rectChanged = false;
            TestEngine.Frames(1);
            Assert.IsNull(w.pendingSprite);
            Assert.IsFalse(w.rectChanged, "the same sprite changes nothing");
            w.pendingSprite = b;
            Assert.AreSame(a, w.sprite);
            TestEngine.Frames(1);
            Assert.AreSame(b, w.sprite);
            Assert.IsNull(w.pendingSprite);
        }

        [Test]
        public void AButtonSwapsTheEngineSpriteItTints()
        {
            Texture2D tex = Texture(64, 64);
            Sprite idle = EngineSprite(tex, 0f, 0f, 16f, 16f), pushed = EngineSprite(tex, 16f, 0f, 16f, 16f);
            UIEngineSpriteWidget w = Widget<UIEngineSpriteWidget>(16, 16);
            w.sprite = idle;
            UiPushButton button = w.gameObject.AddComponent<UiPushButton>();
            button.pushedSprite2D = pushed;
            button.tweenDuration = 0f;
            TestEngine.Frames(1);
            button.SetState(UiButtonState.Pushed, true);
            Assert.AreSame(pushed, w.sprite);
            button.SetState(UiButtonState.Idle, true);
            Assert.AreSame(idle, w.sprite);
        }

        UIEngineSpriteFlipbook EngineFlipbook(int rate, out Sprite[] frames)
        {
            Texture2D tex = Texture(64, 16);
            frames = new Sprite[4];
            for (int i = 0; i < 4; ++i)
                frames[i] = EngineSprite(tex, 16f * i, 0f, 16f, 16f);
            UIEngineSpriteWidget w = Widget<UIEngineSpriteWidget>(16, 16);
            w.sprite = frames[0];
            UIEngineSpriteFlipbook book = w.gameObject.AddComponent<UIEngineSpriteFlipbook>();
            book.frameSprites = frames;
            book.framesPerSecond = rate;
            return book;
        }

        // A backward rate sets no due time at start: the first update steps.
        [Test]
        public void ABackwardFlipbookStepsFromTheFirstUpdate()
        {
            Sprite[] frames;
            UIEngineSpriteFlipbook book = EngineFlipbook(-10, out frames);
            UIEngineSpriteWidget w = book.FindComponentTyped<UIEngineSpriteWidget>();
            foreach (int expected in new[] { 3, 2, 1, 0, 3 })
            {
                TestEngine.Frames(1, 0.11);
                Assert.AreEqual(expected, book.currentFrame);
                TestEngine.Frames(1, 0.0);
                Assert.AreSame(frames[expected], w.sprite, "frame " + expected + " shown the update after");
            }
        }

        [Test]
        public void AFlipbookWithoutARateNeverSteps()
        {
            Sprite[] frames;
            UIEngineSpriteFlipbook book = EngineFlipbook(0, out frames);
            TestEngine.Frames(5, 0.2);
            Assert.AreEqual(0, book.currentFrame);
            Assert.AreSame(frames[0], book.FindComponentTyped<UIEngineSpriteWidget>().sprite);
        }
    }
}
