// The header collection and the wire helpers: name matching, the written
// block, key/value lines, a response written out, and server-side request
// parsing.
using System;
using System.IO;
using System.Text;
using NUnit.Framework;

namespace HTTP.Tests
{
    public class HeaderWireTests
    {
        static string Written(HttpHeaders headers)
        {
            MemoryStream bytes = new MemoryStream();
            BinaryWriter writer = new BinaryWriter(bytes);
            headers.Write(writer);
            writer.Flush();
            return Encoding.UTF8.GetString(bytes.ToArray());
        }

        [Test]
        public void NamesMatchWithoutCaseAndKeepTheirFirstSpelling()
        {
            HttpHeaders headers = new HttpHeaders();
            headers.AppendValue("Set-Cookie", "a=1");
            headers.AppendValue("set-cookie", "b=2");
            headers.SetValue("Host", "x");
            headers.SetValue("HOST", "y");
            Assert.IsTrue(headers.Contains("SET-COOKIE"));
            Assert.AreEqual("a=1", headers.FirstValue("set-Cookie"));
            Assert.AreEqual("", headers.FirstValue("Missing"));
            Assert.IsFalse(headers.Contains("Missing"));
            Assert.AreEqual("Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nHost: y\r\n", Written(headers), "an empty entry writes nothing");
            headers.Remove("host");
            Assert.IsTrue(headers.Contains("Host"), "Remove takes the name as stored");
            headers.RemoveAll("host");
            Assert.IsFalse(headers.Contains("Host"), "RemoveAll takes any spelling");
        }

        [TestCase("Name: value", "Name", "value")]
        [TestCase("  Spaced  :  out  ", "Spaced", "out")]
        [TestCase("Url: http://x:1/", "Url", "http://x:1/")]
        [TestCase("no colon", null, null)]
        [TestCase("", null, null)]
        public void KeyValueLines(string line, string key, string value)
        {
            string[] pair = HttpWire.ReadKeyValue(new MemoryStream(Encoding.UTF8.GetBytes(line + "\r\n")));
            if (key == null)
                Assert.IsNull(pair);
            else
                CollectionAssert.AreEqual(new[] { key, value }, pair);
        }

        [Test]
        public void AWrittenResponseReadsBack()
        {
            MemoryStream wire = new MemoryStream();
            HttpHeaders headers = new HttpHeaders();
            headers.SetValue("X-Kind", "test");
            HttpWire.WriteResponse(wire, 201, "Created Here", headers, Encoding.UTF8.GetBytes("body"));
            Assert.AreEqual("HTTP/1.1 201 Created Here\r\nX-Kind: test\r\nContent-Length: 4\r\n\r\nbody", Encoding.UTF8.GetString(wire.ToArray()));
            MemoryStream empty = new MemoryStream();
            HttpWire.WriteResponse(empty, 204, "No Content", new HttpHeaders(), null);
            StringAssert.EndsWith("Content-Length: 0\r\n\r\n", Encoding.UTF8.GetString(empty.ToArray()));
        }

        [TestCase("GET /a/b?q=1 HTTP/1.1", "GET", "http://host:8080/a/b?q=1")]
        [TestCase("post / HTTP/1.1", "POST", "http://host:8080/")]
        [TestCase("GET @evil/x HTTP/1.1", null, null)]
        [TestCase("GET x HTTP/1.1", null, null)]
        [TestCase("GET //evil/x HTTP/1.0", null, null)]
        [TestCase("GET /x HTTP/1.1 extra", null, null)]
        [TestCase("GET /x", null, null)]
        public void RequestLines(string line, string method, string uri)
        {
            Request request = Request.ParseRequestLine("http://host:8080", line);
            if (method == null)
            {
                Assert.IsNull(request);
                return;
            }
            Assert.AreEqual(method, request.method);
            Assert.AreEqual(uri, request.uri.AbsoluteUri);
            Assert.AreSame(request, request.response.request);
        }

        [TestCase("POST /up HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "hello")]
        [TestCase("POST /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\nX-T: 1\r\n\r\n", "hello")]
        [TestCase("GET /up HTTP/1.1\r\n\r\nnot a body", "")]
        public void IncomingRequestBodies(string wire, string body)
        {
            Request request = Request.ReadRequest("http://h", new MemoryStream(Encoding.UTF8.GetBytes(wire)));
            Assert.AreEqual(body, Encoding.UTF8.GetString(request.bytes));
        }

        [TestCase("http://example.com:8080/x", "example.com:8080")]
        [TestCase("http://example.com/x", "example.com")]
        [TestCase("https://example.com/x", "example.com")]
        [TestCase("https://example.com:80/x", "example.com")]
        [TestCase("http://example.com:443/x", "example.com")]
        public void HostHeaders(string uri, string host)
        {
            Request request = new Request("GET", uri);
            request.AddHeaders();
            Assert.AreEqual(host, request.headers.FirstValue("Host"));
            Assert.AreEqual(40, request.headers.FirstValue("User-Agent").Length);
            Assert.AreEqual("gzip", request.headers.FirstValue("Accept-Encoding"));
        }
    }
}
