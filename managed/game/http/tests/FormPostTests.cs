// Engine web forms posted through the request's form constructor and read
// back by the peer with Python's own parsers: multipart names and file names
// (encoded words included), the PNG rule for data fields, URL-encoded bodies
// and the empty form.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using System.Text;
using NUnit.Framework;
using QortaEngine;

namespace HTTP.Tests
{
    public class FormPostTests
    {
        static readonly byte[] s_PngSignature = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };

        [SetUp]
        public void ForgetEarlierTraffic() { Peer.Seen(); }

        static Dictionary<string, object> Post(string path, WebForm form)
        {
            Request request = new Request(Peer.Http(path), form);
            Assert.AreEqual("POST", request.method);
            CollectionAssert.AreEqual(form.body, request.bytes);
            Peer.Run(request);
            Assert.IsNull(request.exception);
            Assert.AreEqual(200, request.response.status, request.response.Text);
            return (Dictionary<string, object>)PeerJson.Parse(request.response.Text);
        }

        static List<Dictionary<string, object>> Parts(Dictionary<string, object> echo)
        {
            Assert.IsTrue((bool)echo["multipart"]);
            // Structural faults only: an encoded word inside the quoted
            // parameter is a header-level note the parser decodes anyway.
            CollectionAssert.IsEmpty((List<object>)echo["defects"]);
            return ((List<object>)echo["parts"]).Cast<Dictionary<string, object>>().ToList();
        }

        static string Hex(byte[] bytes) { return string.Concat(bytes.Select(b => b.ToString("x2"))); }

        // The name as the form writes it, and what the parser decodes it to.
        [TestCase("plain name", "plain name")]
        [TestCase("\u00e9", "=?utf-8?Q?=C3=A9?=")]
        [TestCase("say \"hi\"", "=?utf-8?Q?say_=22hi=22?=")]
        [TestCase("back\\slash", "=?utf-8?Q?back=5Cslash?=")]
        [TestCase("=?utf-8?Q?x?=", "=?utf-8?Q?=3D=3Futf-8=3FQ=3Fx=3F=3D?=")]
        [TestCase("under_score", "under_score")]
        [TestCase("a b_c\u00e9", "=?utf-8?Q?a_b=5Fc=C3=A9?=")]
        [TestCase("\U0001F600", "=?utf-8?Q?=F0=9F=98=80?=")]
        [TestCase("two\r\nlines", "=?utf-8?Q?two=0D=0Alines?=")]
        public void MultipartNamesArriveAsTheyWereGiven(string name, string written)
        {
            WebForm form = new WebForm();
            form.AddTextField(name, "text value");
            form.AddBinaryDataWithFileName(name, new byte[] { 0, 1, 2, 0xFF }, name);
            Dictionary<string, object> echo = Post("/multipart", form);
            Assert.AreEqual(form.headers["Content-Type"], echo["content_type"]);
            StringAssert.StartsWith("multipart/form-data; boundary=\"", (string)echo["content_type"]);
            List<Dictionary<string, object>> parts = Parts(echo);
            Assert.AreEqual(2, parts.Count);
            Assert.AreEqual(name, parts[0]["name"]);
            Assert.IsNull(parts[0]["filename"]);
            Assert.AreEqual("text/plain; charset=\"utf-8\"", parts[0]["content_type"]);
            Assert.AreEqual(Hex(Encoding.UTF8.GetBytes("text value")), parts[0]["hex"]);
            Assert.AreEqual(name, parts[1]["name"]);
            Assert.AreEqual(name, parts[1]["filename"]);
            Assert.AreEqual("000102ff", parts[1]["hex"]);
            StringAssert.Contains("name=\"" + written + "\"; filename=\"" + written + "\"", Encoding.UTF8.GetString(form.body));
        }

        // Only data longer than the signature counts as an image.
        [TestCase(9, null, null, "pic.png", "image/png")]
        [TestCase(8, null, null, "pic.dat", "application/octet-stream")]
        [TestCase(7, null, null, "pic.dat", "application/octet-stream")]
        [TestCase(9, "photo.bin", "application/x-raw", "photo.bin", "application/x-raw")]
        [TestCase(8, null, "image/png", "pic.dat", "image/png")]
        public void DataFieldsTakeTheirFileNameAndTypeFromTheBytes(int length, string fileName, string contentType,
                                                                    string sentName, string sentType)
        {
            byte[] data = new byte[length];
            Array.Copy(s_PngSignature, data, Math.Min(length, s_PngSignature.Length));
            if (length > s_PngSignature.Length)
                data[length - 1] = 0x42;
            WebForm form = new WebForm();
            form.AddFileData("pic", data, fileName, contentType);

            List<Dictionary<string, object>> parts = Parts(Post("/multipart", form));
            Assert.AreEqual(1, parts.Count);
            Assert.AreEqual("pic", parts[0]["name"]);
            Assert.AreEqual(sentName, parts[0]["filename"]);
            Assert.AreEqual(sentType, parts[0]["content_type"]);
            Assert.AreEqual(Hex(data), parts[0]["hex"]);
        }

        [Test]
        public void AUrlEncodedBodySplitsBackIntoItsFields()
        {
            string[][] fields = {
                new[] { "a&b", "c=d" },
                new[] { "with space", "plus+and%percent" },
                new[] { "\u00e9t\u00e9", "na\u00efve \U0001F600" },
                new[] { "empty", "" },
                new[] { "", "nameless" },
                new[] { "line", "one\r\ntwo" },
                new[] { "a&b", "repeated" },
            };
            WebForm form = new WebForm();
            foreach (string[] field in fields)
                form.AddTextField(field[0], field[1]);
            form.AddIntegerField("count", -42);

            Dictionary<string, object> echo = Post("/urlencoded", form);
            Assert.AreEqual("application/x-www-form-urlencoded", echo["content_type"]);
            List<string> pairs = ((List<object>)echo["pairs"]).Cast<List<object>>()
                .Select(p => p[0] + " = " + p[1]).ToList();
            List<string> expected = fields.Select(f => f[0] + " = " + f[1]).ToList();
            expected.Add("count = -42");
            CollectionAssert.AreEqual(expected, pairs);
        }

        [Test]
        public void AnEmptyFormPostsNoBody()
        {
            WebForm form = new WebForm();
            Dictionary<string, object> echo = Post("/urlencoded", form);
            Assert.AreEqual("application/x-www-form-urlencoded", echo["content_type"]);
            CollectionAssert.IsEmpty((List<object>)echo["pairs"]);
            string[] seen = Peer.Seen();
            Assert.AreEqual(1, seen.Length);
            StringAssert.StartsWith("direct POST /urlencoded HTTP/1.1", seen[0]);
            Assert.IsNull(Peer.Header(seen[0], "Content-Length"));
            StringAssert.EndsWith("body=0", seen[0]);
        }
    }
}
