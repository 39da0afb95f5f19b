// Responses read from bytes held in memory: status lines, which answers have
// no body, chunked, gzip and read-to-close bodies, an output stream, and the
// limits that keep a hostile peer from exhausting memory.
using System;
using System.IO;
using System.IO.Compression;
using System.Linq;
using System.Text;
using NUnit.Framework;

namespace HTTP.Tests
{
    public class ResponseReadTests
    {
        static Response Read(string wire, string method = "GET", Stream output = null)
        {
            return Read(Encoding.UTF8.GetBytes(wire), method, output);
        }

        static Response Read(byte[] wire, string method = "GET", Stream output = null)
        {
            Request request = new Request();
            request.method = method;
            Response response = new Response(request);
            response.ReadFromStream(new MemoryStream(wire), output);
            return response;
        }

        [TestCase("HTTP/1.1 200 OK\r\n\r\n", "HTTP/1.1", 200, "OK")]
        [TestCase("HTTP/1.1 404 Not Found\r\n\r\n", "HTTP/1.1", 404, "Not Found")]
        [TestCase("HTTP/1.0 200\r\n\r\n", "HTTP/1.0", 200, "")]
        [TestCase("HTTP/1.1 500 Very  Bad\n\n", "HTTP/1.1", 500, "Very  Bad")]
        public void StatusLines(string wire, string protocol, int status, string message)
        {
            Response response = Read(wire + "tail");
            Assert.AreEqual(protocol, response.protocol);
            Assert.AreEqual(status, response.status);
            Assert.AreEqual(message, response.message);
        }

        [TestCase("HTTP/1.1\r\n\r\n")]
        [TestCase("HTTP/1.1 abc OK\r\n\r\n")]
        [TestCase("")]
        [TestCase("HTTP/1.1 200 OK")]
        public void BrokenStatusLinesRaiseTheLibrarysError(string wire)
        {
            Assert.Throws<HttpException>(() => Read(wire));
        }

        [TestCase(204, "GET")]
        [TestCase(304, "GET")]
        [TestCase(101, "GET")]
        [TestCase(200, "HEAD")]
        [TestCase(200, "head")]
        public void AnswersWithoutBody(int status, string method)
        {
            Response response = Read("HTTP/1.1 " + status + " X\r\nContent-Length: 4\r\n\r\noops", method);
            Assert.IsNull(response.bytes);
            Assert.AreEqual(1f, response.progress);
        }

        [Test]
        public void ChunkedInAnyCaseWithTrailers()
        {
            Response response = Read("HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n"
                                     + "6\r\nhello \r\na\r\nworld, all\r\n0\r\nX-Trailer: yes\r\n\r\n");
            Assert.AreEqual("hello world, all", response.Text);
            Assert.AreEqual("yes", response.headers.FirstValue("x-trailer"));
            Assert.AreEqual(1f, response.progress);
        }

        // Cookies are taken from the head only: the request stores what the
        // response's headers hold.
        [Test]
        public void ATrailerKeepsItsFieldsButNotItsCookies()
        {
            Response response = Read("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nSet-Cookie: head=1\r\n\r\n"
                                     + "2\r\nok\r\n0\r\nset-cookie: tail=1\r\nX-Trailer: yes\r\n\r\n");
            Assert.AreEqual("ok", response.Text);
            CollectionAssert.AreEqual(new[] { "head=1" }, response.headers.Values("Set-Cookie"));
            Assert.AreEqual("yes", response.headers.FirstValue("X-Trailer"));
        }

        [TestCase("5;ext=1\r\nhello\r\n0\r\n\r\n", typeof(FormatException))]
        [TestCase("FFFFFFFF\r\nhello\r\n0\r\n\r\n", typeof(HttpException))]
        [TestCase("80000000\r\nhello\r\n0\r\n\r\n", typeof(HttpException))]
        [TestCase("10\r\nhello", typeof(HttpException))]
        [TestCase("5\r\nhelloXY0\r\n\r\n", typeof(HttpException))]
        [TestCase("5\r\nhello\n0\r\n\r\n", typeof(HttpException))]
        [TestCase("3\r\nhello\r\n0\r\n\r\n", typeof(HttpException))]
        [TestCase("5\r\nhello\r", typeof(HttpException))]
        public void BadChunksFail(string chunks, Type expected)
        {
            Assert.Throws(expected, () => Read("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks));
        }

        static byte[] Gzip(byte[] data)
        {
            MemoryStream packed = new MemoryStream();
            using (GZipStream zip = new GZipStream(packed, CompressionMode.Compress, true))
                zip.Write(data, 0, data.Length);
            return packed.ToArray();
        }

        static byte[] Wire(string head, byte[] body)
        {
            return Encoding.UTF8.GetBytes(head).Concat(body).ToArray();
        }

        [Test]
        public void GzipBodiesAreDecodedAndOthersTakenAsTheyCame()
        {
            byte[] text = Encoding.UTF8.GetBytes(string.Concat(Enumerable.Repeat("gzip body ", 5000)));
            byte[] packed = Gzip(text);
            Response decoded = Read(Wire("HTTP/1.1 200 OK\r\nContent-Encoding: GZIP\r\nContent-Length: " + packed.Length + "\r\n\r\n", packed));
            CollectionAssert.AreEqual(text, decoded.bytes);
            Response raw = Read(Wire("HTTP/1.1 200 OK\r\nContent-Length: " + packed.Length + "\r\n\r\n", packed));
            CollectionAssert.AreEqual(packed, raw.bytes);
        }

        [TestCase("HTTP/1.1 200 OK\r\n\r\nread to the end", "read to the end")]
        [TestCase("HTTP/1.1 200 OK\r\nContent-Length: nine\r\n\r\nto the end", "to the end")]
        [TestCase("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nfour and more", "four")]
        public void BodyLengths(string wire, string body)
        {
            Assert.AreEqual(body, Read(wire).Text);
        }

        // A body that ends before its announced length, or a gzip body whose
        // member is cut, is not the body: every way of reading it ends in the
        // library's error (the decompressor itself stops quietly at the cut).
        [TestCase("length")]
        [TestCase("length into an output stream")]
        [TestCase("gzip with a length")]
        [TestCase("gzip read to the close")]
        [TestCase("gzip chunked")]
        [TestCase("gzip of nothing but a header")]
        public void BodiesCutShortRaiseTheLibrarysError(string kind)
        {
            byte[] text = Encoding.UTF8.GetBytes(string.Concat(Enumerable.Repeat("a body of some length ", 400)));
            byte[] packed = Gzip(text);
            byte[] half = packed.Take(packed.Length / 2).ToArray();
            const string gzipHead = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n";
            Stream output = null;
            byte[] wire;
            switch (kind)
            {
            case "length": wire = Wire("HTTP/1.1 200 OK\r\nContent-Length: 1100\r\n\r\n", new byte[100]); break;
            case "length into an output stream":
                wire = Wire("HTTP/1.1 200 OK\r\nContent-Length: 1100\r\n\r\n", new byte[100]);
                output = new MemoryStream();
                break;
            case "gzip with a length": wire = Wire(gzipHead + "Content-Length: " + packed.Length + "\r\n\r\n", half); break;
            case "gzip read to the close": wire = Wire(gzipHead + "\r\n", half); break;
            case "gzip chunked":
                wire = Wire(gzipHead + "Transfer-Encoding: chunked\r\n\r\n" + half.Length.ToString("x") + "\r\n",
                            half.Concat(Encoding.UTF8.GetBytes("\r\n0\r\n\r\n")).ToArray());
                break;
            default: wire = Wire(gzipHead + "\r\n", packed.Take(10).ToArray()); break;
            }
            Assert.Throws<HttpException>(() => Read(wire, "GET", output));
            // The whole member reads, also to the close.
            CollectionAssert.AreEqual(text, Read(Wire(gzipHead + "\r\n", packed)).bytes);
        }

        [Test]
        public void AnOutputStreamTakesTheBodyAndBytesStayNull()
        {
            MemoryStream output = new MemoryStream();
            Response response = Read("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "GET", output);
            Assert.IsNull(response.bytes);
            Assert.Throws<ArgumentNullException>(() => { string unused = response.Text; });
            Assert.AreEqual("hello", Encoding.UTF8.GetString(output.ToArray()));
        }

        [Test]
        public void ALineOver64KiBFails()
        {
            string longValue = new string('a', 64 * 1024 + 1);
            Assert.Throws<HttpException>(() => Read("HTTP/1.1 200 OK\r\nX-Long: " + longValue + "\r\n\r\n"));
            Assert.AreEqual(64 * 1024 - 8, Read("HTTP/1.1 200 OK\r\nX-Long: " + new string('a', 64 * 1024 - 8) + "\r\nContent-Length: 0\r\n\r\n")
                .headers.FirstValue("X-Long").Length);
        }

        [TestCase(1000, false)]
        [TestCase(1001, true)]
        public void MoreThan1000HeaderLinesFail(int lines, bool fails)
        {
            StringBuilder wire = new StringBuilder("HTTP/1.1 200 OK\r\n");
            for (int i = 0; i < lines - 1; ++i)
                wire.Append("X-" + i + ": v\r\n");
            wire.Append("Content-Length: 0\r\n\r\n");
            if (fails)
                Assert.Throws<HttpException>(() => Read(wire.ToString()));
            else
                Assert.AreEqual(200, Read(wire.ToString()).status);
        }

        [TestCase("length")]
        [TestCase("read to close")]
        [TestCase("chunked")]
        [TestCase("gzip")]
        public void BodiesOverTheInMemoryMaximumFail(string kind)
        {
            long saved = Response.maximumBodyLength;
            Response.maximumBodyLength = 1000;
            try
            {
                byte[] body = new byte[1001];
                byte[] wire;
                switch (kind)
                {
                case "length": wire = Wire("HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n", body); break;
                case "read to close": wire = Wire("HTTP/1.1 200 OK\r\n\r\n", body); break;
                case "chunked":
                    wire = Wire("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n", body.Concat(Encoding.UTF8.GetBytes("\r\n0\r\n\r\n")).ToArray());
                    break;
                default:
                    byte[] packed = Gzip(new byte[100000]);
                    Assert.Less(packed.Length, 1000, "small on the wire");
                    wire = Wire("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + packed.Length + "\r\n\r\n", packed);
                    break;
                }
                Assert.Throws<HttpException>(() => Read(wire));
                // At the maximum exactly, and into an output stream, it passes.
                byte[] exact = Wire("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", new byte[1000]);
                Assert.AreEqual(1000, Read(exact).bytes.Length);
                Assert.IsNull(Read(wire, "GET", new MemoryStream()).bytes);
            }
            finally
            {
                Response.maximumBodyLength = saved;
            }
        }

        [Test]
        public void ProgressOfALengthBodyEndsAtOne()
        {
            Response response = Read(Wire("HTTP/1.1 200 OK\r\nContent-Length: 20000\r\n\r\n", new byte[20000]));
            Assert.AreEqual(1f, response.progress);
            Assert.AreEqual(20000, response.bytes.Length);
        }
    }
}
