// The value types' text forms follow the current culture: a comma-decimal
// culture must change every number, and the format forms take the caller's
// format for each component.
using System;
using System.Globalization;
using System.IO;
using System.Threading;
using NUnit.Framework;

namespace QortaEngine.Tests
{
    public class TextFormTests
    {
        CultureInfo m_Saved;

        [SetUp]
        public void SaveCulture() { m_Saved = Thread.CurrentThread.CurrentCulture; }

        [TearDown]
        public void RestoreCulture() { Thread.CurrentThread.CurrentCulture = m_Saved; }

        static readonly object[] s_Values =
        {
            new Vector2(1.5f, -2f),
            new Vector3(1.5f, -2f, 3f),
            new Vector4(1.5f, -2f, 3f, 0.5f),
            new Color(1.5f, 0.5f, 0f, 1f),
            new Rect(1.5f, -2f, 3f, 0.5f),
            new Ray(new Vector3(1.5f, 0f, 0f), new Vector3(0f, 2f, 0f)),
            new Ray2D(new Vector2(1.5f, 0f), new Vector2(0f, 2f)),
        };

        static string Formatted(object value, string format)
        {
            // Each type has its own ToString(string); reach it by name.
            return (string)value.GetType().GetMethod("ToString", new[] { typeof(string) }).Invoke(value, new object[] { format });
        }

        [Test]
        public void TheCurrentCultureDecidesTheDecimalSeparator()
        {
            foreach (object value in s_Values)
            {
                Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
                string invariant = value.ToString();
                string invariantFormatted = Formatted(value, "F2");
                StringAssert.Contains("1.5", invariant, value.GetType().Name);
                StringAssert.Contains("1.50", invariantFormatted, value.GetType().Name + " with a format");

                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                Assert.AreEqual(invariant.Replace('.', ','), value.ToString(), value.GetType().Name + " under de-DE");
                Assert.AreEqual(invariantFormatted.Replace('.', ','), Formatted(value, "F2"), value.GetType().Name + " with a format under de-DE");
            }
        }

        [Test]
        public void ComponentsAppearInTheirOrder()
        {
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
            Assert.AreEqual("(1.0, 2.0, 3.0)", new Vector3(1f, 2f, 3f).ToString());
            Assert.AreEqual("(1, 2, 3)", new Vector3(1f, 2f, 3f).ToString("G"));
            Assert.AreEqual("(1.5, -2.0)", new Vector2(1.5f, -2f).ToString());
            Assert.AreEqual("RGBA(1.000, 0.500, 0.000, 1.000)", new Color(1f, 0.5f, 0f, 1f).ToString());
            Assert.AreEqual("RGBA(255, 128, 0, 7)", new Color32(255, 128, 0, 7).ToString());
            Assert.AreEqual("RGBA(ff, 80, 00, 07)", new Color32(255, 128, 0, 7).ToString("x2"));
            Assert.AreEqual("(x:1.00, y:2.00, width:3.00, height:4.00)", new Rect(1f, 2f, 3f, 4f).ToString());
            Assert.AreEqual("Origin: (1.0, 2.0, 3.0), Dir: (0.0, 1.0, 0.0)", new Ray(new Vector3(1f, 2f, 3f), Vector3.axisY).ToString());
            Assert.AreEqual("Origin: (1, 2, 3), Dir: (0, 1, 0)", new Ray(new Vector3(1f, 2f, 3f), Vector3.axisY).ToString("G"));
        }

        [Test]
        public void EngineStringFormatReplacesPlaceholders()
        {
            Assert.AreEqual("a 1 b", EngineString.Format("a {0} b", 1));
            Assert.AreEqual("2, 1", EngineString.Format("{1}, {0}", 1, 2));
        }
    }
}
