// The screen-space GUI elements from scripts: their fields as the engine keeps
// them (16-bit alignment, byte colours), the text's own material copy, and the
// texture's border and inset read back.
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class GuiElementBindingsTests
    {
        GameObject holder;

        [SetUp]
        public void Make() { holder = new GameObject("gui elements"); }

        [TearDown]
        public void Drop() { Object.DestroyImmediateDefault(holder); }

        [Test]
        public void TextFieldsKeepTheEnginesWidthsAndColourBytes()
        {
            GUIText text = (GUIText)holder.AddComponent("GUIText");
            text.alignment = (TextLineAlignment)70000;
            Assert.AreEqual(4464, (int)text.alignment, "the low 16 bits");
            text.anchor = (TextAnchorPoint)0xFFFF;
            Assert.AreEqual(-1, (int)text.anchor, "sign-extended");
            text.color = new Color(-0.5f, 0.5f, 1.5f, 1f);
            Assert.AreEqual(new Color(0f, 128f / 255f, 1f, 1f), text.color);
            text.text = null;
            Assert.AreEqual("", text.text);
            text.text = "Qorta";
            text.pixelOffset = new Vector2(3f, -4f);
            Assert.AreEqual("Qorta", text.text);
            Assert.AreEqual(new Vector2(3f, -4f), text.pixelOffset);
        }

        [Test]
        public void ReadingTheMaterialGivesTheTextOneOwnCopy()
        {
            GUIText text = (GUIText)holder.AddComponent("GUIText");
            Material shared = new Material(MaterialShaderApiTests.kShaderText);
            text.material = shared;
            Material first = text.material;
            Assert.AreNotEqual(shared, first, "an own copy");
            Assert.AreEqual(first, text.material, "made once");
            Object.DestroyImmediateDefault(shared);
        }

        [Test]
        public void ATexturesBorderAndInsetReadBackAndItsColourStartsAtHalf()
        {
            GUITexture texture = (GUITexture)holder.AddComponent("GUITexture");
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 0.5f), texture.color);
            texture.border = new RectOffset(1, 2, 3, 4);
            RectOffset border = texture.border;
            Assert.AreEqual(new[] { 1, 2, 3, 4 }, new[] { border.left, border.right, border.top, border.bottom });
            texture.pixelInset = new Rect(-1f, 2f, 30f, 40f);
            Assert.AreEqual(new Rect(-1f, 2f, 30f, 40f), texture.pixelInset);
            Assert.IsNull(texture.texture);
            holder.transform.position = new Vector3(0.5f, 0.5f, 0f);
            holder.transform.localScale = Vector3.zero;
            Camera none = null;
            Assert.AreEqual(new Rect(-1f, 2f, 30f, 40f).width, texture.GetScreenRect(none).width);
        }

        [Test]
        public void ATexturesBorderIsACopyEachReadAndSettingNeedsAnOffsetRecord()
        {
            GUITexture texture = (GUITexture)holder.AddComponent("GUITexture");
            texture.border = new RectOffset(5, 6, 7, 8);
            RectOffset first = texture.border, second = texture.border;
            Assert.AreNotSame(first, second, "a new offset each read");
            first.left = 50;
            Assert.AreEqual(5, texture.border.left, "the copy is the script's own");
            Assert.AreEqual(50, first.left);

            // An offset inside a style gives its values too.
            GUIStyle style = new GUIStyle();
            style.border = new RectOffset(1, 2, 3, 4);
            texture.border = style.border;
            RectOffset copied = texture.border;
            Assert.AreEqual(new[] { 1, 2, 3, 4 }, new[] { copied.left, copied.right, copied.top, copied.bottom });

            var ex = Assert.Throws<System.NullReferenceException>(() => texture.border = null);
            StringAssert.Contains("GetRef", ex.Message);
            RectOffset hollow = new RectOffset();
            System.Reflection.FieldInfo record = typeof(RectOffset).GetField("m_Ptr",
                System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            object own = record.GetValue(hollow);
            record.SetValue(hollow, System.IntPtr.Zero);
            Assert.Throws<System.NullReferenceException>(() => texture.border = hollow, "an offset without its record");
            // An address a script wrote is no record either.
            record.SetValue(hollow, new System.IntPtr(0x40));
            Assert.Throws<System.NullReferenceException>(() => texture.border = hollow, "an offset at a forged address");
            record.SetValue(hollow, own);
            Assert.AreEqual(1, texture.border.left, "a refused border changes nothing");
        }
    }
}
