// Web forms and their transcoder: the byte encodings and their edges, the
// URL-encoded and multipart bodies, and names that must not go raw into a
// quoted header parameter.
using System;
using System.Collections;
using System.Text;
using NUnit.Framework;
using QortaEngine;

namespace QortaEngine.Tests
{
    public class WebFormTests
    {
        static byte[] Ascii(string text) { return Encoding.ASCII.GetBytes(text); }
        static string Text(byte[] bytes) { return Encoding.ASCII.GetString(bytes); }
        static string Utf8(byte[] bytes) { return Encoding.UTF8.GetString(bytes); }

        static string Boundary(WebForm form)
        {
            string type = (string)form.headers["Content-Type"];
            const string prefix = "multipart/form-data; boundary=\"";
            StringAssert.StartsWith(prefix, type);
            StringAssert.EndsWith("\"", type);
            return type.Substring(prefix.Length, type.Length - prefix.Length - 1);
        }

        [TestCase(new byte[] { 0x01, 0x02 }, 0, 0x12)]
        [TestCase(new byte[] { (byte)'x', (byte)'4', (byte)'1' }, 1, 0x41)]
        [TestCase(new byte[] { (byte)'f', (byte)'F' }, 0, 0xFF)]
        [TestCase(new byte[] { (byte)'a', (byte)'9' }, 0, 0xA9)]
        [TestCase(new byte[] { (byte)'G', (byte)'1' }, 0, (int)'?')]
        [TestCase(new byte[] { (byte)'1', (byte)'z' }, 0, (int)'?')]
        public void HexToByteReadsTwoDigits(byte[] bytes, int offset, int expected)
        {
            Assert.AreEqual((byte)expected, WebTranscoder.HexToByte(bytes, offset));
        }

        [Test]
        public void HexToByteBeyondTheInputThrows()
        {
            Assert.Throws<IndexOutOfRangeException>(() => WebTranscoder.HexToByte(Ascii("4"), 0));
        }

        [TestCase("ab", "ab")]
        [TestCase("a b", "a+b")]
        [TestCase("a&b=c+d%e", "a%26b%3dc%2bd%25e")]
        [TestCase("Az09-._*", "Az09-._*")]
        [TestCase("\"/?#", "%22%2f%3f%23")]
        [TestCase("\u00e9", "%c3%a9")]
        [TestCase("\r\n\u007f", "%0d%0a%7f")]
        [TestCase("", "")]
        public void UrlEncodeTable(string text, string expected)
        {
            Assert.AreEqual(expected, WebTranscoder.UrlEncodeText(text));
            Assert.AreEqual(text, WebTranscoder.UrlDecodeText(expected));
        }

        [TestCase("a b", "a_b")]
        [TestCase("\u00e9", "=C3=A9")]
        [TestCase("a\"b", "a=22b")]
        [TestCase("=?_", "=3D=3F=5F")]
        [TestCase("x!*+-/", "x!*+-/")]
        public void QEncodeTable(string text, string expected)
        {
            Assert.AreEqual(expected, WebTranscoder.QEncodeText(text));
            Assert.AreEqual(text, WebTranscoder.QDecodeText(expected));
        }

        [Test]
        public void UrlEncodeTakesTheGivenEncoding()
        {
            Assert.AreEqual("%e9", WebTranscoder.UrlEncodeTextWithEncoding("\u00e9", Encoding.GetEncoding(28591)));
            Assert.AreEqual("\u00e9", WebTranscoder.UrlDecodeTextWithEncoding("%e9", Encoding.GetEncoding(28591)));
        }

        [TestCase("%4", "%4")]
        [TestCase("x%", "x%")]
        [TestCase("%41", "A")]
        [TestCase("%G1", "?")]
        [TestCase("%41%4", "A%4")]
        [TestCase("+%2B", " +")]
        public void DecodeEdges(string input, string expected)
        {
            Assert.AreEqual(expected, Text(WebTranscoder.Decode(Ascii(input), (byte)'%', (byte)'+')));
        }

        [Test]
        public void NullInputThrows()
        {
            Assert.Throws<NullReferenceException>(() => WebTranscoder.UrlEncodeBytes((byte[])null));
            Assert.Throws<NullReferenceException>(() => WebTranscoder.QDecodeBytes((byte[])null));
            Assert.Throws<NullReferenceException>(() => WebTranscoder.SevenBitClean((byte[])null));
        }

        [TestCase("plain text ~", true)]
        [TestCase("", true)]
        [TestCase("tab\t", false)]
        [TestCase("del\u007f", false)]
        [TestCase("\u00e9", false)]
        public void SevenBitClean(string text, bool expected)
        {
            Assert.AreEqual(expected, WebTranscoder.SevenBitCleanText(text));
        }

        [Test]
        public void BoundaryIsFortyLettersOrDigitsAndDiffers()
        {
            WebForm first = new WebForm();
            first.AddBinaryData("f", new byte[] { 1 });
            WebForm second = new WebForm();
            second.AddBinaryData("f", new byte[] { 1 });
            string boundary = Boundary(first);
            Assert.AreEqual(40, boundary.Length);
            foreach (char c in boundary)
                Assert.IsTrue(c >= '0' && c <= '9' || c >= 'A' && c <= 'Z' || c >= 'a' && c <= 'z', boundary);
            Assert.AreNotEqual(boundary, Boundary(second));
        }

        [Test]
        public void EmptyFormIsAnEmptyUrlEncodedBody()
        {
            WebForm form = new WebForm();
            Assert.AreEqual(0, form.body.Length);
            Hashtable headers = form.headers;
            Assert.AreEqual(1, headers.Count);
            Assert.AreEqual("application/x-www-form-urlencoded", headers["Content-Type"]);
            Assert.AreNotSame(headers, form.headers);
        }

        [Test]
        public void UrlEncodedBody()
        {
            WebForm form = new WebForm();
            form.AddTextField("a b", "x&y");
            form.AddIntegerField("n", -42);
            form.AddTextFieldWithEncoding("\u00e9", "\u00ff", Encoding.GetEncoding(28591));
            Assert.AreEqual("a+b=x%26y&n=-42&%c3%a9=%ff", Text(form.body));
            Assert.AreEqual("application/x-www-form-urlencoded", form.headers["Content-Type"]);
        }

        [TestCase(9, "p.png", "image/png")]
        [TestCase(8, "p.dat", "application/octet-stream")]
        public void PngIsTakenOnlyPastTheSignature(int length, string fileName, string contentType)
        {
            byte[] data = new byte[length];
            Array.Copy(new byte[] { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A }, data, 8);
            WebForm form = new WebForm();
            form.AddBinaryData("p", data);
            string body = Utf8(form.body);
            StringAssert.Contains("Content-Type: " + contentType + "\r\n", body);
            StringAssert.Contains("; filename=\"" + fileName + "\"\r\n", body);
        }

        [Test]
        public void MultipartBodyOfOneDataField()
        {
            WebForm form = new WebForm();
            byte[] data = { 0, 0xFF, 13 };
            form.AddFileData("file", data, "a.bin", "application/x-test");
            string b = Boundary(form);
            string expected = "\r\n--" + b + "\r\nContent-Type: application/x-test\r\n"
                + "Content-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n\r\n"
                + "\0\u00ff\r" + "\r\n--" + b + "--\r\n";
            Assert.AreEqual(expected, Encoding.GetEncoding(28591).GetString(form.body));
        }

        [Test]
        public void MultipartBodyMixesTextAndDataFieldsInOrder()
        {
            WebForm form = new WebForm();
            form.AddTextField("t", "v \u00e9");
            form.AddBinaryDataWithFileName("d", new byte[] { 7 }, "d.raw");
            string b = Boundary(form);
            string expected = "\r\n--" + b + "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"
                + "Content-Disposition: form-data; name=\"t\"\r\n\r\nv \u00e9"
                + "\r\n--" + b + "\r\nContent-Type: application/octet-stream\r\n"
                + "Content-Disposition: form-data; name=\"d\"; filename=\"d.raw\"\r\n\r\n\u0007"
                + "\r\n--" + b + "--\r\n";
            Assert.AreEqual(expected, Utf8(form.body));
        }

        // Names that cannot stand in a quoted parameter as they are become
        // encoded words; a plain name stays as written.
        [TestCase("plain name", "plain name")]
        [TestCase("\u00e9", "=?utf-8?Q?=C3=A9?=")]
        [TestCase("say \"hi\"", "=?utf-8?Q?say_=22hi=22?=")]
        [TestCase("back\\", "=?utf-8?Q?back=5C?=")]
        [TestCase("=?x?=", "=?utf-8?Q?=3D=3Fx=3F=3D?=")]
        [TestCase("line\r\nX-Evil: 1", "=?utf-8?Q?line=0D=0AX-Evil=3A_1?=")]
        public void HeaderNamesInMultipartParts(string name, string written)
        {
            WebForm form = new WebForm();
            form.AddBinaryDataWithFileName(name, new byte[] { 1 }, name);
            string body = Utf8(form.body);
            StringAssert.Contains("Content-Disposition: form-data; name=\"" + written + "\"; filename=\"" + written + "\"\r\n\r\n", body);
        }

        [Test]
        public void AFailedAddLeavesTheFormUnchanged()
        {
            WebForm form = new WebForm();
            form.AddTextField("a", "1");
            Assert.Throws<ArgumentNullException>(() => form.AddTextField("b", null));
            Assert.Throws<NullReferenceException>(() => form.AddTextFieldWithEncoding("b", "2", null));
            Assert.Throws<NullReferenceException>(() => form.AddBinaryData("b", null));
            Assert.AreEqual("a=1", Text(form.body));
            Assert.AreEqual("application/x-www-form-urlencoded", form.headers["Content-Type"]);
        }

        // A content type is written raw into the part's header block, so one that
        // could end its line is refused; a null name is refused at once rather
        // than breaking every later read of the body.
        [Test]
        public void HeaderBreakingContentTypesAndNullNamesAreRefused()
        {
            WebForm form = new WebForm();
            form.AddTextField("a", "1");
            foreach (string type in new[] { "text/plain\r\nX-Evil: 1", "a\nb", "a\rb", "a\0b" })
                Assert.Throws<ArgumentException>(() => form.AddFileData("f", new byte[] { 1 }, "f", type), type);
            Assert.Throws<ArgumentNullException>(() => form.AddTextField(null, "2"));
            Assert.Throws<ArgumentNullException>(() => form.AddBinaryData(null, new byte[] { 1 }));
            Assert.AreEqual("a=1", Text(form.body));
            Assert.AreEqual("application/x-www-form-urlencoded", form.headers["Content-Type"]);
            form.AddFileData("f", new byte[] { 1 }, "f", "text/x-a; q=\"b\tc\"");
            StringAssert.Contains("Content-Type: text/x-a; q=\"b\tc\"\r\n", Utf8(form.body));
        }

        [Test]
        public void DataFieldKeepsTheCallersArray()
        {
            WebForm form = new WebForm();
            byte[] data = { (byte)'a' };
            form.AddBinaryDataWithFileName("d", data, "d");
            data[0] = (byte)'z';
            StringAssert.Contains("\r\n\r\nz\r\n--", Utf8(form.body));
        }
    }
}
