// RC4 against its published vectors, the PID controller's updates, and the
// JSON and digest shortcuts.
using System;
using System.Text;
using NUnit.Framework;
using QorExtensions;

namespace HTTP.Tests
{
    public class DataExtensionsTests
    {
        [TestCase("Key", "Plaintext", "bbf316e8d940af0ad3")]
        [TestCase("Wiki", "pedia", "1021bf0420")]
        [TestCase("Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5")]
        public void Rc4MatchesThePublishedVectorsAndTwiceRestores(string key, string plain, string cipher)
        {
            byte[] data = Encoding.ASCII.GetBytes(plain);
            DataExtensions.Rc4(data, key);
            Assert.AreEqual(cipher, Oracle.Hex(data));
            DataExtensions.Rc4(data, key);
            Assert.AreEqual(plain, Encoding.ASCII.GetString(data));
        }

        [Test]
        public void AnEmptyKeyFailsBeforeTheDataChanges()
        {
            byte[] data = { 1, 2, 3 };
            Assert.Throws<DivideByZeroException>(() => DataExtensions.Rc4(data, ""));
            CollectionAssert.AreEqual(new byte[] { 1, 2, 3 }, data);
        }

        [Test]
        public void PidUpdatesSumErrorsAndWrapAngles()
        {
            PidController pid = new PidController();
            Assert.AreEqual(3f, pid.Update(4f, 10f));
            Assert.AreEqual(6f, pid.Integral);
            pid.ki = 1f;
            pid.kd = 2f;
            // error 5: 0.5 * 5 + 1 * 11 + 2 * (5 - 6)
            Assert.AreEqual(11.5f, pid.Update(5f));
            Assert.AreEqual(11.5f, pid.output);

            PidController angular = new PidController(true);
            Assert.AreEqual(10f, angular.Update(350f, 10f));
            Assert.AreEqual(20f, angular.Integral);
        }

        [Test]
        public void ShortcutsWriteIndentedJsonAndDigestText()
        {
            Assert.AreEqual(DataExtensions.Md5Hex(Encoding.UTF8.GetBytes("h\u00e9")), DataExtensions.Md5Hex("h\u00e9"));
            Assert.AreEqual("[" + Environment.NewLine + "    1" + Environment.NewLine + "]", DataExtensions.ToPrettyJson(new[] { 1 }));
            Assert.AreEqual("1", DataExtensions.ToPrettyJson((byte)1));
            Assert.IsNull(DataExtensions.ToPrettyJson(new JsonCodecTests.EndlessMembers()));
        }
    }

    public class HsvTests
    {
        static readonly object[][] kToColor = {
            // h, s, v, a, then r, g, b, a
            new object[] { 0f, 0f, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f, 1f },
            new object[] { 0.3f, 1f, 0f, 0.5f, 0f, 0f, 0f, 1f },
            new object[] { 0f, 1f, 1f, 0.5f, 1f, 0f, 0f, 0.5f },
            new object[] { 0.5f, 1f, 1f, 1f, 0f, 1f, 1f, 1f },
            new object[] { 1f, 1f, 1f, 1f, 1f, 0f, 0f, 1f },
            new object[] { -1f / 12, 1f, 1f, 1f, 1f, 0f, 0.5f, 1f },
            new object[] { 240f, 1f, 1f, 2f, 0f, 0f, 0f, 1f },
            new object[] { 1f / 3, 1f, 1f, 1f, 0f, 1f, 0f, 1f },
        };

        [Test]
        public void ToColorTakesTheHueAsAFractionOfATurn()
        {
            foreach (object[] row in kToColor)
            {
                QortaEngine.Color c = new QorExtensions.Colors.HSV((float)row[0], (float)row[1], (float)row[2], (float)row[3]).ToColor();
                string where = "hsv " + row[0] + " " + row[1] + " " + row[2] + " " + row[3];
                Assert.AreEqual((float)row[4], c.r, 1e-6f, where);
                Assert.AreEqual((float)row[5], c.g, 1e-6f, where);
                Assert.AreEqual((float)row[6], c.b, 1e-6f, where);
                Assert.AreEqual((float)row[7], c.a, 1e-6f, where);
            }
        }

        [TestCase(0f, 0f, 0f, -1f, 0f, 0f)]
        [TestCase(0f, 0f, 1f, 240f, 1f, 1f)]
        [TestCase(1f, 0f, 0.5f, 330f, 1f, 1f)]
        [TestCase(1f, 1f, 0f, 60f, 1f, 1f)]
        [TestCase(0.5f, 0.5f, 0.5f, float.NaN, 0f, 0.5f)]
        public void ColorToHsvWritesTheHueInDegrees(float r, float g, float b, float h, float s, float v)
        {
            QorExtensions.Colors.HSV hsv = QorExtensions.Colors.HSV.ColorToHSV(r, g, b, 0.25f);
            Assert.AreEqual(h, hsv.h, 1e-4f);
            Assert.AreEqual(s, hsv.s, 1e-6f);
            Assert.AreEqual(v, hsv.v, 1e-6f);
            Assert.AreEqual(0.25f, hsv.a);
        }
    }
}
