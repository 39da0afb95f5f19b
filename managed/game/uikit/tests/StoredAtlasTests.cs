// Atlases of the older format as a game loads them from a serialized file:
// the older sprite records in texture coordinates convert once into sprites
// found by name, and damaged records (coordinates that are no pixels, a
// missing texture or material) give a clear result instead of a crash.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace UiKit.Tests
{
    [TestFixture]
    public class StoredAtlasTests : KitObjects
    {
        const int TextureWidth = 256, TextureHeight = 128;

        static UILegacyAtlasSprite Legacy(string name, Rect outer, Rect inner)
        {
            var old = new UILegacyAtlasSprite();
            old.name = name;
            old.outer = outer;
            old.inner = inner;
            return old;
        }

        // The outer rectangle is pixels (128, 32, 64, 32) of the texture; the
        // inner one (136, 36, 48, 20) leaves borders 8, 8, 4, 8.
        static UILegacyAtlasSprite Button()
        {
            UILegacyAtlasSprite old = Legacy("button", new Rect(0.5f, 0.5f, 0.25f, 0.25f), new Rect(0.53125f, 0.5625f, 0.1875f, 0.15625f));
            old.paddingLeft = 0.25f;
            old.paddingTop = 0.125f;
            return old;
        }

        // An atlas in texture coordinates with the records and no sprites,
        // stored with what the file keeps and loaded back.
        UISpriteAtlas StoredLegacyAtlas(bool textureKept, bool materialKept, params UILegacyAtlasSprite[] legacy)
        {
            UISpriteAtlas made = Atlas("Legacy", TextureWidth, TextureHeight);
            made.legacyCoordinates = 1;
            made.legacySprites.AddRange(legacy);
            Material m = made.atlasMaterial;
            Object[] assets = !materialKept ? new Object[0] : textureKept ? new Object[] { m, m.shader, m.fixedNameTexture } : new Object[] { m, m.shader };
            Object[] missing = !materialKept ? new Object[] { m } : textureKept ? new Object[0] : new Object[] { m.fixedNameTexture };
            GameObject loaded = Keep(TestEngine.StoredAndLoaded(made.gameObject, assets, missing));
            Assert.IsNotNull(loaded);
            UISpriteAtlas atlas = loaded.GetComponent<UISpriteAtlas>();
            Assert.IsNotNull(atlas);
            Assert.AreNotSame(made, atlas);
            if (atlas.atlasMaterial)
            {
                if (atlas.atlasMaterial.shader)
                    Keep(atlas.atlasMaterial.shader);
                Keep(atlas.atlasMaterial);
                if (atlas.atlasMaterial.fixedNameTexture)
                    Keep(atlas.atlasMaterial.fixedNameTexture);
            }
            return atlas;
        }

        static int[] Placement(UISpriteData s)
        {
            return new[] { s.x, s.y, s.width, s.height, s.borderLeft, s.borderRight, s.borderTop, s.borderBottom,
                           s.paddingLeft, s.paddingRight, s.paddingTop, s.paddingBottom };
        }

        [Test]
        public void AStoredOlderAtlasConvertsOnceIntoSpritesFoundByName()
        {
            UISpriteAtlas atlas = StoredLegacyAtlas(true, true, Button(), Legacy("frame", new Rect(0f, 0f, 0.125f, 0.25f), new Rect(0f, 0f, 0.125f, 0.25f)));
            Assert.AreEqual(new[] { 2, 1, 0 }, new[] { atlas.legacySprites.Count, atlas.legacyCoordinates, atlas.sprites.Count });
            Assert.AreEqual(new[] { TextureWidth, TextureHeight }, new[] { atlas.texture.width, atlas.texture.height });

            UISpriteData button = atlas.AtlasSpriteLookup("button");
            Assert.IsNotNull(button);
            // Texture coordinates grow upwards, pixels downwards.
            Assert.AreEqual(new[] { 128, 32, 64, 32, 8, 8, 4, 8, 16, 0, 4, 0 }, Placement(button));
            Assert.AreEqual(new[] { 0, 96, 32, 32 }, new[] { atlas.sprites[1].x, atlas.sprites[1].y, atlas.sprites[1].width, atlas.sprites[1].height });
            Assert.AreEqual(0, atlas.legacySprites.Count);

            Assert.IsFalse(atlas.UpgradeLegacySprites());
            Assert.AreEqual(2, atlas.sprites.Count);
            Assert.AreSame(button, atlas.AtlasSpriteLookup("button"));
            CollectionAssert.AreEqual(new[] { "button", "frame" }, atlas.SpriteNames().ToArray());
        }

        // A record no sprite can come from is left out with a warning naming
        // it; the good record beside it converts, and the older list is gone.
        [TestCase(float.NaN, 0.5f, 0.25f, 0.25f, 0f)]
        [TestCase(0.5f, 0.5f, float.PositiveInfinity, 0.25f, 0f)]
        [TestCase(0.5f, 0.5f, 1e30f, 0.25f, 0f)]
        [TestCase(-1e30f, 0.5f, 0.25f, 0.25f, 0f)]
        [TestCase(0.5f, 0.5f, 0.25f, 0.25f, float.NaN)]
        [TestCase(0.5f, 0.5f, 0.25f, 0.25f, 1e30f)]
        public void ADamagedStoredRecordIsLeftOutAndTheOthersConvert(float x, float y, float width, float height, float padding)
        {
            var outer = new Rect(x, y, width, height);
            UILegacyAtlasSprite damaged = Legacy("damaged", outer, outer);
            damaged.paddingRight = padding;
            UISpriteAtlas atlas = null;
            var logged = TestEngine.Logged(() => {
                atlas = StoredLegacyAtlas(true, true, damaged, Button());
                Assert.IsNull(atlas.AtlasSpriteLookup("damaged"));
            });
            Assert.AreEqual(1, logged.Count);
            StringAssert.EndsWith(UiLiterals.LegacySpriteDamaged + "damaged", logged[0]);
            Assert.AreEqual(new[] { 128, 32, 64, 32 }, new[] { atlas.sprites[0].x, atlas.sprites[0].y, atlas.sprites[0].width, atlas.sprites[0].height });
            Assert.AreEqual(1, atlas.sprites.Count);
            Assert.AreSame(atlas.sprites[0], atlas.AtlasSpriteLookup("button"));
            Assert.AreEqual(0, atlas.legacySprites.Count);
        }

        // Without a texture the older rectangles are measured against 512 x 512.
        [Test]
        public void AMissingTextureMeasuresTheOlderRecordsAgainstTheDefaultSize()
        {
            UISpriteAtlas atlas = StoredLegacyAtlas(false, true, Button());
            Assert.IsNotNull(atlas.atlasMaterial);
            Assert.IsNull(atlas.texture);
            UISpriteData button = atlas.AtlasSpriteLookup("button");
            Assert.AreEqual(new[] { 256, 128, 128, 128 }, new[] { button.x, button.y, button.width, button.height });
        }

        // Without a material nothing converts: the records wait for one.
        [Test]
        public void AMissingMaterialLeavesTheOlderRecordsUnconverted()
        {
            UISpriteAtlas atlas = StoredLegacyAtlas(true, false, Button());
            Assert.IsNull(atlas.atlasMaterial);
            Assert.IsNull(atlas.AtlasSpriteLookup("button"));
            Assert.AreEqual(0, atlas.spriteList.Count);
            Assert.AreEqual(1, atlas.legacySprites.Count);
        }
    }
}
