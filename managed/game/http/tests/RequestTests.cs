// Requests as the loopback peer sees them: redirects and what they keep or
// drop, credentials and cookies per origin, entity tags, uploads, a switched
// protocol, kept-alive connections and failed attempts.
using System;
using System.IO;
using System.Linq;
using System.Text;
using NUnit.Framework;

namespace HTTP.Tests
{
    public class RequestTests
    {
        [SetUp]
        public void ForgetEarlierTraffic() { Peer.Seen(); }

        static string Escape(string text) { return Uri.EscapeDataString(text); }

        [TestCase(301, "POST", "GET", 0)]
        [TestCase(302, "POST", "GET", 0)]
        [TestCase(307, "POST", "POST", 4)]
        public void RedirectsChangeTheMethodAndDropTheBodyAsTheirStatusSays(int status, string method, string then, int bodyLength)
        {
            Request request = new Request(method, Peer.Http("/redirect?status=" + status + "&to=/echo"), Encoding.UTF8.GetBytes("data"));
            Peer.Run(request);
            Assert.IsNull(request.exception);
            Assert.AreEqual(200, request.response.status);
            string[] seen = Peer.Seen();
            Assert.AreEqual(2, seen.Length);
            StringAssert.StartsWith("direct " + method + " /redirect", seen[0]);
            StringAssert.StartsWith("direct " + then + " /echo HTTP/1.1", seen[1]);
            StringAssert.EndsWith("body=" + bodyLength, seen[1]);
            Assert.AreEqual(bodyLength == 0 ? null : "4", Peer.Header(seen[1], "Content-Length"));
        }

        // Every Location is resolved against the URI that answered.
        [TestCase("/sub/redirect", "ABSOLUTE", "direct GET /abs/echo HTTP/1.1", "127.0.0.1")]
        [TestCase("/sub/redirect", "/x?y=1", "direct GET /x?y=1 HTTP/1.1", "127.0.0.1")]
        [TestCase("/sub/redirect", "x", "direct GET /sub/x HTTP/1.1", "127.0.0.1")]
        [TestCase("/sub/redirect", "?q=1", "direct GET /sub/redirect?q=1 HTTP/1.1", "127.0.0.1")]
        [TestCase("/sub/redirect", "//localhost:PORT/other", "direct GET /other HTTP/1.1", "localhost")]
        public void LocationsResolveAgainstTheCurrentUri(string from, string location, string line, string host)
        {
            foreach (int status in new[] { 302, 307 })
            {
                location = location.Replace("ABSOLUTE", Peer.Http("/abs/echo")).Replace("PORT", Peer.Port("http").ToString());
                Request request = Peer.Get(Peer.Http(from + "?status=" + status + "&to=" + Escape(location)));
                Assert.IsNull(request.exception);
                string[] seen = Peer.Seen();
                Assert.AreEqual(2, seen.Length, status + " " + location);
                StringAssert.StartsWith(line, seen[1], status + " " + location);
                Assert.AreEqual(host + ":" + Peer.Port("http"), Peer.Header(seen[1], "Host"));
            }
        }

        [TestCase(303)]
        [TestCase(305)]
        [TestCase(306)]
        public void OtherRedirectStatusesAreNotFollowed(int status)
        {
            Request request = Peer.Get(Peer.Http("/redirect?status=" + status + "&to=/echo"));
            Assert.IsNull(request.exception);
            Assert.AreEqual(status, request.response.status);
            Assert.AreEqual(1, Peer.Seen().Length);
        }

        // "ftp:" to the peer's own port would be answered if it were followed.
        [TestCase("ftp://127.0.0.1:PORT/echo")]
        [TestCase("file:///etc/passwd")]
        [TestCase("gopher://127.0.0.1:PORT/echo")]
        public void ARedirectToAnotherSchemeFailsWithoutAnotherAttempt(string location)
        {
            location = location.Replace("PORT", Peer.Port("http").ToString());
            Request request = Peer.Get(Peer.Http("/redirect?to=" + Escape(location)));
            Assert.IsInstanceOf<HttpException>(request.exception, location);
            Assert.IsNull(request.response);
            Assert.AreEqual(1, Peer.Seen().Length, location);
        }

        [TestCase(7, true)]
        [TestCase(9, false)]
        public void RedirectsSpendTheAttemptBudget(int chain, bool succeeds)
        {
            Request request = Peer.Get(Peer.Http("/chain/" + chain));
            Assert.AreEqual(8, Peer.Seen().Length, "attempts");
            if (succeeds)
            {
                Assert.IsNull(request.exception);
                Assert.AreEqual("end", request.response.Text);
            }
            else
            {
                Assert.IsInstanceOf<HttpException>(request.exception);
                Assert.IsNull(request.response);
            }
        }

        [TestCase("/echo", true)]
        [TestCase("http://localhost:PORT/echo", false)]
        [TestCase("http://127.0.0.1:OTHER/echo", false)]
        public void AuthorizationStaysWithItsOrigin(string location, bool kept)
        {
            location = location.Replace("PORT", Peer.Port("http").ToString()).Replace("OTHER", Peer.Port("proxy").ToString());
            foreach (bool fromUserInfo in new[] { true, false })
            {
                // The password's "@" travels escaped in the URI, not in the credentials.
                string start = fromUserInfo ? "http://user:se%40cret@127.0.0.1:" + Peer.Port("http") : Peer.Http("");
                Request request = new Request("GET", start + "/redirect?to=" + Escape(location));
                if (!fromUserInfo)
                    request.headers.SetValue("authorization", "Bearer token");
                Peer.Run(request);
                Assert.IsNull(request.exception);
                string[] seen = Peer.Seen();
                string sent = fromUserInfo ? "Basic " + Convert.ToBase64String(Encoding.UTF8.GetBytes("user:se@cret")) : "Bearer token";
                Assert.AreEqual(sent, Peer.Header(seen[0], "Authorization"));
                string second = seen.Length > 1 ? seen[1] : request.response.Text;
                Assert.AreEqual(kept ? sent : null, Peer.Header(second, "Authorization"), location);
            }
        }

        [Test]
        public void CookiesGoOnlyToTheHostThatSetThemAndBadOnesAreIgnored()
        {
            string set = "/setcookie?c=" + Escape("a1=one; path=/") + "&c=" + Escape("bad=v; domain=elsewhere.example") + "&c=" + Escape("a2=two; path=/");
            Assert.IsNull(Peer.Get(Peer.Http(set)).exception);
            Request same = Peer.Get(Peer.Http("/echo"));
            Request other = Peer.Get("http://localhost:" + Peer.Port("http") + "/echo");
            string cookie = Peer.Header(same.response.Text, "Cookie");
            StringAssert.Contains("a1=one", cookie);
            StringAssert.Contains("a2=two", cookie);
            StringAssert.DoesNotContain("bad", cookie);
            Assert.IsNull(Peer.Header(other.response.Text, "Cookie"));

            // Within one request too: the redirect's next attempt to another
            // host carries no cookie of the first.
            Peer.Seen();
            Request moved = Peer.Get(Peer.Http("/redirect?to=" + Escape("http://localhost:" + Peer.Port("http") + "/echo")));
            Assert.IsNull(moved.exception);
            string[] seen = Peer.Seen();
            StringAssert.Contains("a1=one", Peer.Header(seen[0], "Cookie"));
            Assert.IsNull(Peer.Header(moved.response.Text, "Cookie"));
        }

        [Test]
        public void ACookieInAChunkedTrailerIsNotStored()
        {
            string name = "t" + Guid.NewGuid().ToString("N").Substring(0, 8);
            string raw = "HTTP/1.1 200 OK|Transfer-Encoding: chunked||2|ok|0|Set-Cookie: " + name + "=1; path=/||";
            Request answer = Peer.Get(Peer.Http("/raw?r=" + Escape(raw)));
            Assert.IsNull(answer.exception);
            Assert.AreEqual("ok", answer.response.Text);
            string cookie = Peer.Header(Peer.Get(Peer.Http("/echo")).response.Text, "Cookie") ?? "";
            StringAssert.DoesNotContain(name, cookie);
        }

        [Test]
        public void AnEntityTagIsSentBackToTheSameUriOnly()
        {
            string uri = Peer.Http("/etag?n=" + Guid.NewGuid().ToString("N"));
            Assert.IsNull(Peer.Run(new Request("GET", uri, true)).exception);
            Peer.Run(new Request("GET", uri, true));
            Peer.Run(new Request("GET", uri + "x", true));
            Peer.Run(new Request("GET", uri));
            string[] seen = Peer.Seen();
            Assert.AreEqual(new string[] { null, "\"v1\"", null, null }, seen.Select(s => Peer.Header(s, "If-None-Match")).ToArray());
        }

        // Records the request's upload progress at every write it makes.
        class ProgressRecorder : MemoryStream
        {
            public Request request;
            public readonly System.Collections.Generic.List<float> seen = new System.Collections.Generic.List<float>();
            public override void Write(byte[] buffer, int offset, int count)
            {
                base.Write(buffer, offset, count);
                seen.Add(request.uploadProgress);
            }
        }

        [Test]
        public void A2500ByteUploadReportsThreeStepsEndingAtOne()
        {
            Request request = new Request("POST", Peer.Http("/echo"), new byte[2500]);
            ProgressRecorder recorder = new ProgressRecorder { request = request };
            request.WriteTo(recorder);
            // The head, then three blocks; progress moves after each block.
            CollectionAssert.AreEqual(new[] { 0f, 0f, 1024f / 2500, 2048f / 2500 }, recorder.seen);
            Assert.AreEqual(1f, request.uploadProgress);
            Peer.Run(request);
            StringAssert.EndsWith("body=2500", request.response.Text);
            Assert.AreEqual("2500", Peer.Header(request.response.Text, "Content-Length"));
        }

        [Test]
        public void ASwitchedProtocolKeepsTheConnectionOpen()
        {
            Request request = Peer.Get(Peer.Http("/upgrade"));
            Assert.AreEqual(101, request.response.status);
            Assert.IsNotNull(request.upgradedConnection);
            Stream stream = request.upgradedConnection.stream;
            stream.Write(Encoding.ASCII.GetBytes("ping"), 0, 4);
            byte[] answer = new byte[4];
            int got = 0;
            while (got < 4)
                got += stream.Read(answer, got, 4 - got);
            Assert.AreEqual("PING", Encoding.ASCII.GetString(answer));
            request.upgradedConnection.Dispose();
        }

        [Test]
        public void AKeptAliveConnectionCompletesOnTheLength()
        {
            DateTime start = DateTime.UtcNow;
            Request request = Peer.Get(Peer.Http("/keepalive"));
            Assert.AreEqual("kept", request.response.Text);
            Assert.Less((DateTime.UtcNow - start).TotalSeconds, 5);
        }

        // A cut gzip body: the first half of a member, read to the close.
        static string CutGzip()
        {
            MemoryStream packed = new MemoryStream();
            using (System.IO.Compression.GZipStream zip = new System.IO.Compression.GZipStream(packed, System.IO.Compression.CompressionMode.Compress, true))
            {
                byte[] text = Encoding.UTF8.GetBytes(string.Concat(Enumerable.Repeat("gzip body ", 500)));
                zip.Write(text, 0, text.Length);
            }
            byte[] half = packed.ToArray().Take((int)packed.Length / 2).ToArray();
            // The peer sends the query's characters as Latin-1 bytes.
            return "HTTP/1.1 200 OK|Content-Encoding: gzip||" + new string(half.Select(b => (char)b).ToArray());
        }

        [TestCase("HTTP/1.1 abc OK||")]
        [TestCase("HTTP/1.1||")]
        [TestCase("cut length")]
        [TestCase("cut gzip")]
        [TestCase("HTTP/1.1 200 OK|Transfer-Encoding: chunked||5|helloXY0||")]
        public void BrokenAnswersUseTheBudgetThenFailWithTheLastError(string raw)
        {
            if (raw == "cut length")
                raw = "HTTP/1.1 200 OK|Content-Length: 1100||" + new string('x', 100);
            else if (raw == "cut gzip")
                raw = CutGzip();
            Request request = new Request("GET", Peer.Http("/raw?r=" + Escape(raw)));
            request.maximumRetryCount = 3;
            Peer.Run(request);
            Assert.AreEqual(3, Peer.Seen().Length);
            Assert.IsInstanceOf<HttpException>(request.exception);
            Assert.IsNull(request.response);
        }

        [TestCase("/gzip")]
        [TestCase("/chunked")]
        [TestCase("/close")]
        public void BodiesOverTheWire(string path)
        {
            Request request = Peer.Get(Peer.Http(path));
            Assert.IsNull(request.exception);
            string expected = path == "/gzip" ? string.Concat(Enumerable.Repeat("gzip body ", 200))
                : path == "/chunked" ? "hello world" : "read to the end";
            Assert.AreEqual(expected, request.response.Text);
            Assert.AreEqual(1f, request.progress);
        }

        [Test]
        public void AnOutputStreamReceivesTheBody()
        {
            Request request = new Request("GET", Peer.Http("/big?n=100000"));
            request.outputStream = new MemoryStream();
            Peer.Run(request);
            Assert.IsNull(request.response.bytes);
            Assert.AreEqual(100000, ((MemoryStream)request.outputStream).Length);
        }

        // A server that accepts and never answers: without a time-out of its
        // own the request ends at the socket's, and its worker is free again.
        [TestCase("http")]
        [TestCase("https")]
        public void ASilentServerEndsTheRequestAtTheSocketTimeOut(string scheme)
        {
            System.Net.Sockets.TcpListener listener = new System.Net.Sockets.TcpListener(System.Net.IPAddress.Loopback, 0);
            listener.Start();
            int port = ((System.Net.IPEndPoint)listener.LocalEndpoint).Port;
            int saved = HTTP.SocketStream.defaultTimeout;
            HTTP.SocketStream.defaultTimeout = 300;
            try
            {
                DateTime start = DateTime.UtcNow;
                Request request = Peer.Run(new Request("GET", scheme + "://127.0.0.1:" + port + "/"));
                Assert.IsInstanceOf<IOException>(request.exception);
                Assert.AreEqual(System.Net.Sockets.SocketError.TimedOut,
                                ((System.Net.Sockets.SocketException)request.exception.InnerException).SocketErrorCode);
                Assert.IsNull(request.response);
                Assert.Less((DateTime.UtcNow - start).TotalSeconds, 5);
            }
            finally
            {
                HTTP.SocketStream.defaultTimeout = saved;
                listener.Stop();
            }
        }

        [Test]
        public void ARefusedConnectionEndsWithTheSocketError()
        {
            int closedPort = Peer.Port("http");
            System.Net.Sockets.TcpListener probe = new System.Net.Sockets.TcpListener(System.Net.IPAddress.Loopback, 0);
            probe.Start();
            closedPort = ((System.Net.IPEndPoint)probe.LocalEndpoint).Port;
            probe.Stop();
            Request request = Peer.Get("http://127.0.0.1:" + closedPort + "/");
            Assert.IsInstanceOf<System.Net.Sockets.SocketException>(request.exception);
            Assert.IsNull(request.response);
        }
    }
}
