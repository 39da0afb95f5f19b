// Text assets as scripts see them, and loads from the build's resources by path.
using NUnit.Framework;
using QortaEngine;
using QortaEngine.Tests;

namespace SaveTests
{
    [TestFixture]
    public class TextAssetTests
    {
        [Test]
        public void TextEndsAtTheFirstZeroBytesKeepEveryByte()
        {
            TextAsset asset = TestEngine.AddTextResource("texts/zero", new byte[] { 0x68, 0x69, 0, 0x78 });
            Assert.AreEqual("hi", asset.text);
            CollectionAssert.AreEqual(new byte[] { 0x68, 0x69, 0, 0x78 }, asset.bytes);
            TextAsset empty = TestEngine.AddTextResource("texts/empty", new byte[0]);
            Assert.AreEqual("", empty.text);
            CollectionAssert.IsEmpty(empty.bytes);
            TextAsset utf8 = TestEngine.AddTextResource("texts/utf8", new byte[] { 0xC3, 0xA9 });
            Assert.AreEqual("\u00e9", utf8.text);
        }

        [Test]
        public void LoadByPathAndType()
        {
            TextAsset asset = TestEngine.AddTextResource("Texts/Named", new byte[] { 0x61 });
            Assert.AreEqual(asset, Resources.LoadDefaultType("texts/named"));
            Assert.AreEqual(asset, Resources.LoadDefaultType("TEXTS/NAMED"));
            Assert.AreEqual(asset, Resources.Load<TextAsset>("texts/named"));
            Assert.AreEqual(asset, Resources.Load("texts/named", typeof(Object)));
            Assert.IsNull(Resources.Load("texts/named", typeof(GameObject)));
            Assert.IsNull(Resources.LoadDefaultType("texts/none"));
            Assert.IsNull(Resources.LoadDefaultType("texts"));
            Assert.Throws<System.NullReferenceException>(() => Resources.Load("texts/named", null));

            // Paths and types that name nothing among the resources.
            foreach (string path in new[] { null, "", "/texts/named", "../texts/named", "texts/named\0", "texts/named/" })
                Assert.IsNull(Resources.LoadDefaultType(path), path);
            foreach (System.Type type in new[] { typeof(string), typeof(int), typeof(System.IDisposable), typeof(Component) })
                Assert.IsNull(Resources.Load("texts/named", type), type.Name);
        }

        [Test]
        public void DestroyedAssetRaises()
        {
            TextAsset asset = TestEngine.AddTextResource("texts/gone", new byte[] { 0x61 });
            Object.DestroyImmediate(asset, true);
            Assert.Throws<System.NullReferenceException>(() => { string text = asset.text; });
        }
    }
}
